#!/usr/bin/env bash
# The Windows command-line program speaks the user's interface language, which Wine takes from the
# locale's variables: Russian under ru_RU.UTF-8, English otherwise, in its errors, usage errors and
# --help alike; the messages people meet most come out whole, the system's failure, the usage
# error and the parse error each in a sentence of ours, word for word as on Linux.
#   language_test.sh WINDOWS_CLI EMULATOR...
set -uo pipefail
cli=$(realpath -m "$1")
emulator=("${@:2}")
export WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/temp" "$scratch/folder"
printf '<tomilrecord date="d"><tree file="f" root="1"/><Pers><p id="1"/></Pers></tomilrecord>' \
  >"$scratch/tree.xml"
printf '<?xml version="1.0" encoding="x-unknown"?>\n<tomilrecord/>' >"$scratch/unsupported.xml"
printf '<tomilrecord date="d">\n<Pers><p>' >"$scratch/cut.xml"
printf '<tomilrecord date="d">\n<Pers></tomilrecord>' >"$scratch/mismatch.xml"
failures=0

# run LANG ARGUMENTS STREAM: what the program, run in the locale LANG, writes on STREAM (out or
# err), without the emulator's own lines and the console's carriage returns.
run() {
  local lang=$1 arguments=$2 stream=$3
  (cd "$scratch" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$lang" \
    "${emulator[@]}" "$cli" $arguments) >"$scratch/out" 2>"$scratch/err"
  grep -v '^run-under-wine: ' "$scratch/$stream" | tr -d '\r'
}

# starts LANG ARGUMENTS STREAM TEXT: STREAM starts with TEXT.
starts() {
  local got
  got=$(run "$1" "$2" "$3")
  case $got in
    "$4"*) ;;
    *)
      echo "LANG=$1 tomilconv-cli.exe $2: expected \"$4...\", got: $got" >&2
      failures=$((failures + 1))
      ;;
  esac
}

# whole LANG ARGUMENTS TEXT: standard error is the one line TEXT.
whole() {
  local got
  got=$(run "$1" "$2" err)
  if [ "$got" != "tomilconv-cli: $3" ]; then
    echo "LANG=$1 tomilconv-cli.exe $2: expected \"tomilconv-cli: $3\", got: $got" >&2
    failures=$((failures + 1))
  fi
}

starts ru_RU.UTF-8 --help out "Преобразует выгрузку родословного древа"
starts C.UTF-8 --help out "Converts a family-tree export"

en=C.UTF-8
ru=ru_RU.UTF-8
whole $en nowhere.xml "error: cannot read nowhere.xml: no such file or folder"
whole $ru nowhere.xml "ошибка: не удалось прочитать nowhere.xml: нет такого файла или папки"
whole $en folder "error: cannot read folder: it is a folder"
whole $ru folder "ошибка: не удалось прочитать folder: это папка"
whole $en "--no-such-option tree.xml" \
  "usage error: unknown option --no-such-option (see tomilconv-cli --help)"
whole $ru "--no-such-option tree.xml" \
  "ошибка в командной строке: неизвестный параметр --no-such-option (см. tomilconv-cli --help)"
whole $en "" "usage error: SOURCE is missing: name the export to convert (see tomilconv-cli --help)"
whole $ru "" "ошибка в командной строке: не указан SOURCE: укажите выгрузку, которую нужно \
преобразовать (см. tomilconv-cli --help)"
whole $en "tree.xml more.xml" "usage error: unexpected argument more.xml: one export is converted \
at a time (see tomilconv-cli --help)"
whole $ru "tree.xml more.xml" "ошибка в командной строке: лишний аргумент more.xml: за один \
запуск преобразуется одна выгрузка (см. tomilconv-cli --help)"
whole $en unsupported.xml "error: cannot read unsupported.xml: line 1, column 41: its encoding \
x-unknown is not supported"
whole $ru unsupported.xml "ошибка: не удалось прочитать unsupported.xml: строка 1, столбец 41: \
кодировка x-unknown не поддерживается"
whole $en cut.xml "error: cannot read cut.xml: line 2, column 10: the document ends before the \
element <p> of line 2 is closed"
whole $ru cut.xml "ошибка: не удалось прочитать cut.xml: строка 2, столбец 10: документ \
обрывается до закрытия элемента <p> из строки 2"
whole $en mismatch.xml "error: cannot read mismatch.xml: line 2, column 21: the element <Pers> \
of line 2 is closed by </tomilrecord>"
whole $ru mismatch.xml "ошибка: не удалось прочитать mismatch.xml: строка 2, столбец 21: элемент \
<Pers> из строки 2 закрыт тегом </tomilrecord>"
exit $((failures > 0))
