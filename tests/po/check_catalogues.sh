#!/usr/bin/env bash
# The message catalogues against the sources:
#   check_catalogues.sh SOURCE_DIR
# fails when po/tomilconv.pot is not what scripts/update-po extracts from the sources now, when a
# language's catalogue lacks a translation of one of its messages (or holds one marked fuzzy), or
# when a translation's placeholders differ from its original's.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# The creation date is the only line that differs between two extractions of the same sources.
without_date() { grep -v '^"POT-Creation-Date:' "$1"; }
bash "$source_dir/scripts/update-po" --extract "$scratch/tomilconv.pot"
if ! diff -u <(without_date "$source_dir/po/tomilconv.pot") <(without_date "$scratch/tomilconv.pot") \
  > "$scratch/pot.diff"; then
  echo "po/tomilconv.pot is stale; run scripts/update-po and translate what it adds:" >&2
  cat "$scratch/pot.diff" >&2
  status=1
fi

while read -r language; do
  case $language in "" | "#"*) continue ;; esac
  po=$source_dir/po/$language.po
  # Every message of the sources, translated and not fuzzy (msgcmp takes neither for one).
  if ! msgcmp "$po" "$scratch/tomilconv.pot" 2> "$scratch/msgcmp.txt"; then
    echo "po/$language.po lacks translations:" >&2
    cat "$scratch/msgcmp.txt" >&2
    status=1
  fi
  # Placeholders, plural forms and the header, as the build checks them.
  if ! msgfmt --check -o /dev/null "$po"; then
    echo "po/$language.po does not pass msgfmt --check" >&2
    status=1
  fi
done < "$source_dir/po/LINGUAS"
exit $status
