#!/usr/bin/env bash
# The Windows command-line program and the lock file of its output folder under Wine, where a link
# of the Unix side shows no reparse point and the file of another Unix user belongs to someone
# else: a link in the lock's place is refused, and where it leads survives every run, failed ones
# too; another user's lock is refused, saying whose it is, and left as it is; a lock file that a
# killed run left behind is taken and removed.
#   lock_test.sh WINDOWS_CLI EMULATOR...
set -uo pipefail
cli=$(realpath -m "$1")
emulator=("${@:2}")
export WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
lock="$scratch/temp/.tomilconv.lock"

printf '%s' '<tomilrecord date="d"><tree file="f" root="1"/><Pers><p id="1"/></Pers></tomilrecord>' \
  >"$scratch/tree.xml"
printf '%s' '<not xml' >"$scratch/broken.xml"

# run SOURCE: runs the program on SOURCE in a fresh output folder made by the caller; its status in
# $status and its messages, without Wine's, in $messages.
run() {
  status=0
  (cd "$scratch" && "${emulator[@]}" "$cli" "$1") >"$scratch/out" 2>"$scratch/err" || status=$?
  messages=$(grep -v '^run-under-wine: ' "$scratch/err" | tr -d '\r')
}

wrong() {
  echo "WRONG $1" >&2
  failures=$((failures + 1))
}

# expect_refused LABEL SOURCE WORDS: the run ends with status 1 and a message holding WORDS.
expect_refused() {
  run "$2"
  [ "$status" = 1 ] || wrong "$1: exit status $status, not 1"
  case $messages in
    *"$3"*) ;;
    *) wrong "$1: no \"$3\" in: $messages" ;;
  esac
}

fresh_output() {
  rm -rf "$scratch/temp" "$scratch/outside.txt" "$scratch/made.txt"
  mkdir "$scratch/temp"
}

# A link to a file outside, and one that leads nowhere; the broken source fails in the reading.
for source in tree.xml broken.xml; do
  fresh_output
  echo "not the converter's" >"$scratch/outside.txt"
  ln -s ../outside.txt "$lock"
  expect_refused "link, $source" "$source" "is a link, which no conversion makes"
  [ "$(cat "$scratch/outside.txt" 2>/dev/null)" = "not the converter's" ] ||
    wrong "link, $source: the file it leads to was changed or removed"
  [ -L "$lock" ] || wrong "link, $source: the link was removed"
done
fresh_output
ln -s ../made.txt "$lock"
expect_refused "link that leads nowhere" tree.xml "is a link, which no conversion makes"
[ ! -e "$scratch/made.txt" ] || wrong "link that leads nowhere: a file was made where it leads"

# What a killed run leaves: a lock file that no process holds.
fresh_output
: >"$lock"
run tree.xml
[ "$status" = 0 ] || wrong "left lock: exit status $status: $messages"
[ ! -e "$lock" ] || wrong "left lock: still there after the run"
[ -e "$scratch/temp/1.xml" ] || wrong "left lock: nothing converted"

# Another user's lock, open to all: giving a file to another user takes root.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  fresh_output
  echo theirs >"$lock"
  chmod 666 "$lock"
  chown nobody "$lock"
  expect_refused "another user's lock" tree.xml "belongs to another user ("
  case $messages in
    *"or ask its owner"*) ;;
    *) wrong "another user's lock: the message does not say what to do: $messages" ;;
  esac
  [ "$(stat -c %U "$lock" 2>/dev/null)" = nobody ] && [ "$(cat "$lock")" = theirs ] ||
    wrong "another user's lock: it was changed"
  [ ! -e "$scratch/temp/1.xml" ] || wrong "another user's lock: converted all the same"
else
  echo "another user's lock: skipped (giving a file to the user nobody takes root)"
fi

exit $((failures > 0))
