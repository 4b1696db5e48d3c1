#!/usr/bin/env bash
# Checks that the texts of the Windows package are written for Windows: no
# manual and no README names what exists only on Linux, and each manual tells
# how typed input ends, the console's code page and Windows's error numbers.
#   windows-texts.sh check FOLDER PROGRAM...
#     checks README.txt and each PROGRAM.txt and PROGRAM.ru.txt in FOLDER, as
#     the .zip holds them;
#   windows-texts.sh render CMAKE GROFF SOURCE BUILD PROGRAM...
#     renders them first, as the Windows build does (cmake/WindowsText.cmake),
#     from the configured pages in BUILD/man, into a scratch folder.
set -euo pipefail
# Bytes, whatever the caller's locale: the patterns and the texts are UTF-8.
export LC_ALL=C

fail() {
  echo "windows-texts: FAIL: $*" >&2
  exit 1
}

# Each a grep -E pattern of something a Windows user cannot meet.
linux_only=(
  'Ctrl\+D' '/dev/' 'I/O error (28|32)\.' 'LC_ALL' 'LC_CTYPE' '\bLANG\b' 'luit' 'iconv'
  '\bman (-L|rootmax|pairmask)' 'SIG(INT|HUP|PIPE|XFSZ)' 'errno' 'ulimit' 'locale\(7\)'
  '[<>]&-' '\bterminal' '(Т|т)ерминал' '\bsudo\b' 'apt-get'
)
# What each manual must tell, as fixed strings.
windows_manual=(
  'Ctrl+Z' 'chcp 866' 'I/O error 112.' 'I/O error 232.' '109' 'cmd' 'PowerShell'
  'Windows Terminal'
)

# A text as one line, with the words that rendering hyphenated at a line end
# joined again, so that no word escapes a pattern by a break.
flat_text() {
  sed -z 's/\xe2\x80\x90\r\?\n *//g' "$1" | tr -s ' \r\n' '   '
}

check_text() {
  local file="$1" text pattern found
  shift
  [ -f "$file" ] || fail "there is no $(basename "$file")"
  text="$(flat_text "$file")"
  for pattern in "${linux_only[@]}"; do
    if found="$(grep -oE ".{0,30}$pattern.{0,30}" <<<"$text")"; then
      fail "$(basename "$file") names what exists only on Linux (/$pattern/): ...$found..."
    fi
  done
  for pattern in "$@"; do
    grep -qF -- "$pattern" <<<"$text" || fail "$(basename "$file") does not tell '$pattern'"
  done
}

check_folder() {
  local folder="$1" program
  shift
  check_text "$folder/README.txt" 'Ctrl+Z' 'chcp 866' 'I/O error 112.'
  for program in "$@"; do
    check_text "$folder/$program.txt" "${windows_manual[@]}"
    check_text "$folder/$program.ru.txt" "${windows_manual[@]}"
  done
  echo "windows-texts: ok: README.txt and the manuals of $* are written for Windows"
}

case "${1:-}" in
check)
  shift
  folder="$1"
  shift
  check_folder "$folder" "$@"
  ;;
render)
  shift
  cmake="$1" groff="$2" source="$3" build="$4"
  shift 4
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  render() {
    "$cmake" -DGROFF="$groff" -DVERSION=0 -DOUTPUT="$scratch/$1" "-D$2=$3" \
      -P "$source/cmake/WindowsText.cmake"
  }
  render README.txt INPUT "$source/packaging/windows/README.txt"
  for program in "$@"; do
    render "$program.txt" PAGE "$build/man/man1/$program.1"
    render "$program.ru.txt" PAGE "$build/man/ru/man1/$program.1"
  done
  check_folder "$scratch" "$@"
  ;;
*)
  fail "usage: windows-texts.sh check FOLDER PROGRAM... | render CMAKE GROFF SOURCE BUILD PROGRAM..."
  ;;
esac
