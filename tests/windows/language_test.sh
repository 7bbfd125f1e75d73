#!/usr/bin/env bash
# The Windows command-line program speaks the user's interface language, which Wine takes from the
# locale's variables: Russian under ru_RU.UTF-8, English otherwise, in its errors, usage errors and
# --help alike.
#   language_test.sh WINDOWS_CLI EMULATOR...
set -uo pipefail
cli=$(realpath -m "$1")
emulator=("${@:2}")
export WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/temp"
failures=0

# expect LANG ARGUMENTS STREAM TEXT: the program, run in the locale LANG, starts STREAM (out or err)
# with TEXT.
expect() {
  local lang=$1 arguments=$2 stream=$3 text=$4
  (cd "$scratch" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$lang" \
    "${emulator[@]}" "$cli" $arguments) >"$scratch/out" 2>"$scratch/err"
  local got
  got=$(grep -v '^run-under-wine: ' "$scratch/$stream" | tr -d '\r')
  case $got in
    "$text"*) ;;
    *)
      echo "LANG=$lang tomilconv-cli.exe $arguments: expected \"$text...\", got: $got" >&2
      failures=$((failures + 1))
      ;;
  esac
}

expect ru_RU.UTF-8 nowhere.xml err "tomilconv-cli: ошибка: "
expect C.UTF-8 nowhere.xml err "tomilconv-cli: error: cannot read nowhere.xml: "
expect ru_RU.UTF-8 "--no-such-option x.xml" err "tomilconv-cli: ошибка в командной строке: "
expect C.UTF-8 "--no-such-option x.xml" err "tomilconv-cli: usage error: "
expect ru_RU.UTF-8 --help out "Преобразует выгрузку родословного древа"
expect C.UTF-8 --help out "Converts a family-tree export"
exit $((failures > 0))
