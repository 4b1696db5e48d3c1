#!/usr/bin/env bash
# Checks a manual page as man shows it where no locale is set (a container,
# an ssh session): formatted for the ASCII device, it must read without a
# troff warning, without a character left as its code (<A0>) and without
# blanks in place of letters. An English page says there that its Cyrillic
# stands in Latin letters; a Russian one (ru) opens with a note, in ASCII,
# on how to read it in Cyrillic.
# Usage: check-manual-ascii.sh PAGE en|ru
set -uo pipefail
page=$1 language=$2
program=$(basename "$page" .1)

fail() {
  echo "FAIL: $page on the ASCII device: $1"
  exit 1
}

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
warnings="$(groff -ww -z -t -man -Tascii "$page" 2>&1)"
text="$(env -i PATH="$PATH" MANWIDTH=80 MANROFFSEQ='' man --warnings -l "$page" 2>"$errors")"
warnings+="$(cat "$errors")"
[ -z "$warnings" ] || fail "$warnings"
grep -Eq '^ *'"$program"' +- +.*[a-z]{3}' <<<"$text" ||
  fail "the name line has no words: $(grep -E "^ *$program +-" <<<"$text")"
if grep -En '<[0-9A-F]{2}>|[^ -~]' <<<"$text"; then
  fail "the lines above show characters as codes or bytes outside ASCII"
fi
if [ "$language" = ru ]; then
  # The first line at the margin is the header, the next the first section.
  first="$(grep -E '^[^ ]' <<<"$text" | sed -n 2p)"
  [ "$first" = "READING THIS PAGE" ] || fail "the first section is \"$first\", not the note"
  grep -q "LANG=C.UTF-8 man -L ru $program" <<<"$(tr -s ' \n' ' ' <<<"$text")" ||
    fail "the note does not say how to read the page"
else
  grep -q "LANG=C.UTF-8 man $program shows the letters" <<<"$(tr -s ' \n' ' ' <<<"$text")" ||
    fail "the page does not say that its Cyrillic stands in Latin letters"
fi
echo "$page reads on the ASCII device"
