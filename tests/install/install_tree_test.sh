#!/usr/bin/env bash
# The install rules: `cmake --install` puts every file where the packages expect it, the installed
# programs convert the installed sample from there, the portable layout (bin/ beside data/temp/)
# works for the window program, and each manual page documents every option its program takes.
#   install_tree_test.sh SOURCE_DIR BUILD_DIR WINDOW(ON|OFF)
set -euo pipefail
source_dir=$1
build=$2
window=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- The default install: what `cmake --install --prefix` gives a user. ------------------------
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/tomilconv-cli
  share/man/man1/tomilconv-cli.1.gz
  share/doc/tomilconv/README.md
  share/doc/tomilconv/examples/family.xml
  share/doc/tomilconv/LICENSE
  share/locale/ru/LC_MESSAGES/tomilconv.mo
)
if [ "$window" = ON ]; then
  expected+=(
    bin/tomilconv
    share/man/man1/tomilconv.1.gz
    share/icons/hicolor/scalable/apps/tomilconv.svg
    share/applications/tomilconv.desktop
  )
  for size in 16 22 24 32 48 64 128 256; do
    expected+=(share/icons/hicolor/${size}x${size}/apps/tomilconv.png)
  done
fi
# Exactly these files: the portable data/ folder and the Debian files only go into their packages.
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -o -type d -empty |
  sed 's|^\./||' | sort) >"$work/tree.diff" ||
  fail "the installed files differ from the expected ones (< expected, > installed):
$(cat "$work/tree.diff")"
for program in bin/tomilconv-cli bin/tomilconv; do
  [ -f "$prefix/$program" ] && { [ -x "$prefix/$program" ] || fail "$program is not executable"; }
done

# The installed command-line program converts the installed sample, as the built one does.
for dir in built installed; do
  mkdir -p "$work/$dir/temp"
  cp "$prefix/share/doc/tomilconv/examples/family.xml" "$work/$dir/"
done
"$build/bin/tomilconv-cli" --quiet "$work/built/family.xml"
"$prefix/bin/tomilconv-cli" --quiet "$work/installed/family.xml" ||
  fail "the installed tomilconv-cli failed"
[ -f "$work/installed/temp/family.xml" ] || fail "the installed tomilconv-cli wrote no summary"
diff -r -x ".tomilconv-record-*" "$work/built/temp" "$work/installed/temp" >/dev/null ||
  fail "the installed tomilconv-cli wrote other files than the built one"

# The installed program finds its catalogue from its prefix, and in the portable layout below.
speaks_russian() {
  local said
  said=$(cd "$work" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ru_RU.UTF-8 "$1" nowhere.xml 2>&1)
  [[ $said == "tomilconv-cli: ошибка: "* ]]
}
speaks_russian "$prefix/bin/tomilconv-cli" ||
  fail "the installed tomilconv-cli does not speak Russian under LANG=ru_RU.UTF-8"

# --- Manual pages: every long option of --help is in the page's OPTIONS section. ------------------
# scdoc writes options as \fB--name\fR; the page's hyphens stay plain.
page_options() {
  gzip -dc "$1" | sed -n '/^\.SH OPTIONS/,/^\.SH /p' | grep -o -- '--[a-z][a-z-]*' | sort -u
}
help_options=$("$prefix/bin/tomilconv-cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$help_options" ] || fail "tomilconv-cli --help lists no option"
missing=$(comm -23 <(echo "$help_options") <(page_options "$prefix/share/man/man1/tomilconv-cli.1.gz"))
[ -z "$missing" ] || fail "tomilconv-cli(1) does not document: $missing"
for page in "$prefix"/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  header=$(gzip -dc "$page" | grep -m1 '^\.TH')
  [[ $header == *"\"$name\" \"1\""* ]] || fail "$name(1) has the header $header"
  [[ $header =~ \"tomilconv\ [0-9]+\.[0-9]+ ]] || fail "$name(1) names no version: $header"
  for section in NAME SYNOPSIS DESCRIPTION '.*EXIT STATUS' EXAMPLES; do
    gzip -dc "$page" | grep -q "^\.SH $section" || fail "$name(1) has no section $section"
  done
done

# --- The desktop entry opens an export with the installed window program. -----------------------
if [ "$window" = ON ]; then
  entry=$prefix/share/applications/tomilconv.desktop
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
  grep -qx 'Exec=tomilconv %f' "$entry" || fail "the desktop entry does not start tomilconv %f"
fi

# --- The portable layout: the archive's components, bin/ beside an empty data/temp/. -------------
portable=$work/portable
for component in cli window doc portable; do
  cmake --install "$build" --prefix "$portable" --component "$component" >/dev/null
done
[ -d "$portable/data/temp" ] && [ -z "$(ls -A "$portable/data/temp")" ] ||
  fail "the portable layout has no empty data/temp/"
speaks_russian "$portable/bin/tomilconv-cli" ||
  fail "tomilconv-cli in the portable layout does not speak Russian under LANG=ru_RU.UTF-8"
if [ "$window" = ON ] && [ -d "$portable/data/temp" ]; then
  cp "$portable/share/doc/tomilconv/examples/family.xml" "$portable/data/"
  # From another working folder: the source is found beside bin/, not in the working folder.
  (cd "$work" && QT_QPA_PLATFORM=offscreen timeout 120 "$portable/bin/tomilconv" data/family.xml) ||
    fail "the window program failed in the portable layout"
  diff -r -x ".tomilconv-record-*" "$work/built/temp" "$portable/data/temp" >/dev/null ||
    fail "the window program in the portable layout wrote other files than tomilconv-cli"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "the install tree is complete and works from its prefix"
