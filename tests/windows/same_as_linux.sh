#!/usr/bin/env bash
# Runs the Linux and the Windows command-line program (under Wine) on the same sources and checks
# that they agree: the same files with the same bytes and names, the same exit status, and the same
# message (folder delimiters aside).
#   same_as_linux.sh LINUX_CLI WINDOWS_CLI SOURCE_DIR EMULATOR...
# EMULATOR is the command that runs a Windows program (Wine, through run-under-wine, whose lines
# about a new start are shown, not compared). Exits 77 (skipped) when the Linux program has not been
# built.
set -euo pipefail
linux_cli=$(realpath -m "$1") windows_cli=$(realpath -m "$2") root=$(realpath "$3")
emulator=("${@:4}")
[ -x "$linux_cli" ] || { echo "no Linux build at $linux_cli: skipped"; exit 77; }
export WINEDEBUG=-all

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# Runs one program in its own copy of the stage and keeps its status and messages.
run() {
  local side=$1
  shift
  local status=0
  if [ "$side" = linux ]; then
    (cd "$scratch/$side" && "$linux_cli" "$@") >"$scratch/$side.out" 2>"$scratch/$side.err" ||
      status=$?
  else
    (cd "$scratch/$side" && "${emulator[@]}" "$windows_cli" "$@") >"$scratch/$side.out" \
      2>"$scratch/$side.err" || status=$?
    grep '^run-under-wine: ' "$scratch/$side.err" || true
  fi
  echo "$status" >"$scratch/$side.status"
  grep -v '^run-under-wine: ' "$scratch/$side.err" | tr '\\' '/' | tr -d '\r' \
    >"$scratch/$side.messages" || true
  tr -d '\r' <"$scratch/$side.out" >"$scratch/$side.output"
}

# stage NAME SOURCE: a fresh data/ folder on each side with the source under NAME and temp/ ready.
stage() {
  for side in linux windows; do
    rm -rf "${scratch:?}/$side"
    mkdir -p "$scratch/$side/data/temp"
    cp "$2" "$scratch/$side/data/$1"
  done
}

compare() {
  local label=$1
  shift
  run linux "$@"
  run windows "$@"
  local problem=""
  cmp -s "$scratch/linux.status" "$scratch/windows.status" ||
    problem+=" exit $(cat "$scratch/linux.status") vs $(cat "$scratch/windows.status");"
  cmp -s "$scratch/linux.messages" "$scratch/windows.messages" ||
    problem+=" messages: $(cat "$scratch/linux.messages") | $(cat "$scratch/windows.messages");"
  cmp -s "$scratch/linux.output" "$scratch/windows.output" || problem+=" standard output differs;"
  diff -r -x ".tomilconv-record-*" "$scratch/linux/data" "$scratch/windows/data" >"$scratch/diff" ||
    problem+=" files: $(head -c 300 "$scratch/diff");"
  if [ -n "$problem" ]; then
    echo "DIFFERENT $label:$problem"
    failures=$((failures + 1))
  else
    echo "same      $label ($(find "$scratch/linux/data/temp" -type f | wc -l) files," \
      "exit $(cat "$scratch/linux.status"))"
  fi
}

python3 "$root/tools/generate_tree.py" --persons 5000 --seed 10 --quiet --output "$scratch/5000.xml"
broken="$scratch/broken.xml"
# The fifth person's x1 is no number: the pass stops there, after the first persons' documents.
python3 -c 'import re, sys; text = open(sys.argv[1], "rb").read()
matches = list(re.finditer(rb"x1=\"[0-9]+\"", text))
sys.stdout.buffer.write(text[:matches[4].start()] + b"x1=\"left\"" + text[matches[4].end():])' \
  "$root/examples/family.xml" >"$broken"

# The sample in KOI8-R (its three signs that KOI8-R lacks made hyphens) and in UCS-2, and declaring
# an encoding that neither platform knows.
python3 -c 'import sys; text = open(sys.argv[1], "rb").read().decode("cp1251")
def declared(name): return text.replace("encoding=\"windows-1251\"", "encoding=\"%s\"" % name, 1)
koi8 = declared("koi8-r").translate({ord(c): "-" for c in "\u2013\u2014\u2116"})
open(sys.argv[2] + "/koi8-r.xml", "wb").write(koi8.encode("koi8-r"))
open(sys.argv[2] + "/ucs-2.xml", "wb").write(declared("UCS-2").encode("utf-16"))
open(sys.argv[2] + "/nonsense.xml", "wb").write(declared("x-nonsense").encode("cp1251"))' \
  "$root/examples/family.xml" "$scratch"

stage family.xml "$root/examples/family.xml"
compare "the sample" --quiet data/family.xml
stage family.xml "$root/examples/family.xml"
compare "the sample, placed persons only" --quiet --placed data/family.xml
stage "Семёновы.xml" "$root/examples/family.xml"
compare "a source with a Cyrillic name" --quiet "data/Семёновы.xml"
stage tree.xml "$scratch/5000.xml"
compare "a tree of 5,000 persons" --quiet data/tree.xml
stage family.xml "$scratch/koi8-r.xml"
compare "the sample in KOI8-R" --quiet data/family.xml
stage family.xml "$scratch/ucs-2.xml"
compare "the sample in UCS-2" --quiet data/family.xml
stage family.xml "$scratch/nonsense.xml"
compare "an encoding neither platform knows" --quiet data/family.xml
stage family.xml "$broken"
compare "a source that fails part-way" --quiet data/family.xml
stage family.xml "$root/examples/family.xml"
compare "a missing source" --quiet data/missing.xml
compare "a missing source with a Cyrillic name" --quiet "data/нет такого.xml"
compare "a missing output folder" --quiet --output-dir data/nowhere data/family.xml
compare "no source" --quiet
compare "an empty source" --quiet ""
compare "an unknown option" --frobnicate data/family.xml
compare "the version" --version
compare "the help" --help

[ "$failures" -eq 0 ] || { echo "$failures cases differ"; exit 1; }
