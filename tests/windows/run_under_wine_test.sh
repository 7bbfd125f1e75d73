#!/usr/bin/env bash
# The emulator's retry, with fake Wines: a program is started again only when it never ran: Wine
# said that it could not start it and nothing else was written, or it failed and nothing at all was
# written (a test program writes its first line as it starts); every other failure is the test's at
# once.
#   run_under_wine_test.sh RUN_UNDER_WINE
set -euo pipefail
emulator=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A fake Wine that counts its starts and behaves as the case says on each: "fail" (Wine could not
# start the program), "fail0" (the same, ending with status 0), "unreachable" (no wine server to be
# reached, in two lines), "ran" (the program ran and succeeded), "failed" (it ran and failed),
# "crashed" (Wine reports the program's crash), "child" (the program ran, and Wine could not start a
# program that it started), "silent" (it failed and nothing at all was written).
cat >"$scratch/wine" <<'WINE'
#!/usr/bin/env bash
starts=$(($(cat "$STARTS" 2>/dev/null || echo 0) + 1))
echo "$starts" >"$STARTS"
read -r -a plan <<<"$PLAN"
case ${plan[$((starts - 1))]:-${plan[-1]}} in
  fail) echo "wine: failed to open \"$1\": c0000135" >&2; exit 53 ;;
  fail0) echo "wine: failed to start L\"$1\"" >&2; exit 0 ;;
  unreachable)
    printf '%s\n' "wine: a wine server seems to be running, but I cannot connect to it." \
      "   You probably need to kill that process (it might be pid 7)." >&2
    exit 1 ;;
  ran) echo "[  PASSED  ] 1 test."; exit 0 ;;
  failed) echo "[  FAILED  ] 1 test."; echo "tomilconv-cli: error: x" >&2; exit 1 ;;
  crashed) echo "wine: Unhandled page fault on read access to 0000000000000000" >&2; exit 5 ;;
  child) echo "[ RUN      ] Child"; echo "wine: failed to open \"child.exe\": c0000135" >&2; exit 1 ;;
  silent) exit 7 ;;
esac
WINE
chmod +x "$scratch/wine"

# check LABEL PLAN STATUS STARTS RETRIES: the emulator's status, how often the program was started
# and how many lines told of a new start.
check() {
  local label=$1 status=0
  rm -f "$scratch/starts"
  STARTS="$scratch/starts" PLAN=$2 "$emulator" "$scratch/wine" test.exe >"$scratch/out" \
    2>"$scratch/err" || status=$?
  local starts retries
  starts=$(cat "$scratch/starts")
  retries=$(grep -c '^run-under-wine: .*starting it again$' "$scratch/err" || true)
  if [ "$status/$starts/$retries" != "$3/$4/$5" ]; then
    echo "WRONG $label: status $status, started $starts times, told $retries new starts" \
      "(expected $3, $4, $5); standard error:"
    cat "$scratch/err"
    failures=$((failures + 1))
  else
    echo "right $label"
  fi
}

check "a start that fails once, then runs" "fail ran" 0 2 1
check "a wine server never reached" "unreachable" 1 3 2
check "a start failure that ends with status 0" "fail0" 1 3 2
check "a program that ran and failed" "failed fail ran" 1 1 0
check "a program that crashed" "crashed ran" 5 1 0
check "a program whose own child could not be started" "child ran" 1 1 0
check "a program that passed" "ran" 0 1 0
check "a start that fails without a word once, then runs" "silent ran" 0 2 1
check "a start that always fails without a word" "silent" 7 3 2

# What the program and Wine wrote stays in the log: a new start names Wine's words, and the
# output of the start that ran is whole.
expect_in() {
  grep -q -- "$2" "$scratch/$1" || { echo "WRONG: no \"$2\" in $1"; failures=$((failures + 1)); }
}
rm -f "$scratch/starts"
STARTS="$scratch/starts" PLAN="fail ran" "$emulator" "$scratch/wine" test.exe >"$scratch/out" \
  2>"$scratch/err"
expect_in err 'could not start test.exe (exit status 53: wine: failed to open "test.exe": c0000135)'
expect_in out '^\[  PASSED  \] 1 test.$'
rm -f "$scratch/starts"
STARTS="$scratch/starts" PLAN="child" "$emulator" "$scratch/wine" test.exe >"$scratch/out" \
  2>"$scratch/err" || true
expect_in out 'RUN.*Child'
expect_in err 'wine: failed to open "child.exe"'
rm -f "$scratch/starts"
STARTS="$scratch/starts" PLAN="silent" "$emulator" "$scratch/wine" test.exe >"$scratch/out" \
  2>"$scratch/err" || true
expect_in err 'could not start test.exe (exit status 7: it wrote nothing), three times'

[ "$failures" -eq 0 ] || { echo "$failures cases wrong"; exit 1; }
