#!/usr/bin/env bash
# Checks that the texts of the Windows package are written for Windows: no
# manual, no README and no --help names what exists only on Linux; each
# manual tells how typed input ends, the console's code page, how to go back
# from CP866, Windows's error numbers and the exit code in cmd and
# PowerShell; the manuals are plain documents (no man header or footer, no
# word broken at a line end, UTF-8 with a byte-order mark for Notepad); the
# README is ASCII, which Notepad and cmd's `type` show alike in every code
# page; the copyright is a plain notice, not Debian's machine-readable form.
# The --help of the Windows build is the golden file of its end-to-end case
# (tests/e2e/cases/PROGRAM/help.windows.out), which the wine suite holds the
# programs to.
#   windows-texts.sh check FOLDER PROGRAM...
#     checks README.txt, COPYRIGHT.txt and each PROGRAM.txt and
#     PROGRAM.ru.txt in FOLDER, as the packages hold them;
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

source="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Each a grep -E pattern of something a Windows user cannot meet. A Russian
# terminal is Linux's, but Windows 11 names its menu entry "Открыть в
# Терминале".
linux_only=(
  'Ctrl\+D' '/dev/' '/usr/' 'I/O error (28|32)\.' 'LC_ALL' 'LC_CTYPE' '\bLANG\b' 'luit'
  'iconv' '\bman\b' 'SIG(INT|HUP|PIPE|XFSZ)' 'errno' 'ulimit' '[Ll]ocale' '[Лл]окал'
  '[<>]&-' '\bterminal' '(т|[^в] Т)ерминал' '\bsudo\b' 'apt-get' 'Linux' '\bshell'
  '[Оо]болочк' 'User Commands'
)
# What each manual must tell, as fixed strings.
windows_manual=(
  'Ctrl+Z' 'chcp 866' 'chcp 437' 'I/O error 112.' 'I/O error 232.' '109' 'cmd' 'PowerShell'
  'Windows Terminal' '%ERRORLEVEL%' '$LASTEXITCODE'
)
# And how to open a console in a folder, in each language.
console_en=('address bar' 'Open in Terminal')
console_ru=('адресной строке' 'Открыть в Терминале')
# What the README must tell.
windows_readme=(
  'Ctrl+Z' 'chcp 866' 'go back' 'I/O error 112.' '%ERRORLEVEL%' '$LASTEXITCODE' 'address bar'
  'Open in Terminal' '/S' '/PATH=1' '/D='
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
  if found="$(grep -n $'\xe2\x80\x90' "$file")"; then
    fail "$(basename "$file") breaks a word at a line end (U+2010): ${found:0:80}"
  fi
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

# A manual as a plain document: UTF-8 with a byte-order mark, and no line
# of man's header (TITLE(1) at both ends) or footer (ending in TITLE(1)).
check_plain_manual() {
  local file="$1" found
  [ "$(head -c 3 "$file")" = $'\xef\xbb\xbf' ] || fail "$(basename "$file") has no UTF-8 byte-order mark"
  if found="$(grep -naP '^(\xef\xbb\xbf)?[A-Z]+\([1-9]\)|[A-Z]+\([1-9]\) *\r?$' "$file")"; then
    fail "$(basename "$file") keeps man's header or footer: $found"
  fi
}

# The README as cmd's type and Notepad show it: ASCII (every OEM and ANSI
# code page shows it alike), no byte-order mark, which type prints as
# letters, and CR LF.
check_readme() {
  local file="$1" found
  if found="$(grep -naP '[^\t\r\x20-\x7e]' "$file")"; then
    fail "README.txt holds what is not ASCII, which type shows otherwise in each code page: ${found:0:80}"
  fi
  [ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || fail "README.txt has a line without CR LF"
}

# A plain notice, not Debian's machine-readable copyright format.
check_copyright() {
  local file="$1" found
  [ -f "$file" ] || fail "there is no COPYRIGHT.txt"
  if found="$(grep -nE '^(Format|Files|Upstream-[A-Za-z]+|License|Copyright|Disclaimer):' "$file")"; then
    fail "COPYRIGHT.txt is in Debian's machine-readable form: $found"
  fi
  for fact in 'Copyright 2026 the rootmax-pairmask authors.' 'no licence is'; do
    grep -qF -- "$fact" <<<"$(flat_text "$file")" || fail "COPYRIGHT.txt does not tell '$fact'"
  done
}

# The --help of the Windows build names the manuals beside the program, and
# nothing of man.
check_help() {
  local program="$1" file="$source/tests/e2e/cases/$1/help.windows.out"
  check_text "$file" "Manual: $program.txt beside $program.exe" "$program.ru.txt"
}

check_folder() {
  local folder="$1" program
  shift
  check_text "$folder/README.txt" "${windows_readme[@]}"
  check_readme "$folder/README.txt"
  check_copyright "$folder/COPYRIGHT.txt"
  for program in "$@"; do
    check_text "$folder/$program.txt" "${windows_manual[@]}" "${console_en[@]}"
    check_text "$folder/$program.ru.txt" "${windows_manual[@]}" "${console_ru[@]}"
    check_plain_manual "$folder/$program.txt"
    check_plain_manual "$folder/$program.ru.txt"
    check_help "$program"
  done
  echo "windows-texts: ok: README.txt, COPYRIGHT.txt, the manuals and --help of $* are written for Windows"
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
      -DPREAMBLE="$source/packaging/windows/PlainText.tmac" -P "$source/cmake/WindowsText.cmake"
  }
  render README.txt INPUT "$source/packaging/windows/README.txt"
  render COPYRIGHT.txt INPUT "$source/packaging/windows/COPYRIGHT.txt"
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
