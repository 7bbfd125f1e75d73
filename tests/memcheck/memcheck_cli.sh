#!/usr/bin/env bash
# Runs the command-line program under valgrind's memcheck on the bundled sample: once to the end,
# and once into a missing output folder so that the failure's way out is checked too. An invalid
# access or a leak fails the test; without valgrind it is skipped (exit 77).
set -euo pipefail
cli="$1"
sample="$2"
command -v valgrind >/dev/null || { echo "valgrind is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample" "$work/tree.xml"
memcheck=(valgrind --quiet --leak-check=full --show-leak-kinds=definite,indirect,possible
          --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes)

mkdir "$work/temp"
"${memcheck[@]}" --error-exitcode=1 "$cli" --quiet "$work/tree.xml"
files=$(find "$work/temp" -type f | wc -l)
[ "$files" -gt 1 ] || { echo "the sample converted into $files files"; exit 1; }

status=0
"${memcheck[@]}" --error-exitcode=3 "$cli" --quiet --output-dir "$work/missing" "$work/tree.xml" \
  2>"$work/errors.txt" || status=$?
cat "$work/errors.txt"
[ "$status" -eq 1 ] || { echo "expected the conversion to fail with status 1, got $status"; exit 1; }
grep -q "tomilconv-cli: error: .*missing" "$work/errors.txt"
