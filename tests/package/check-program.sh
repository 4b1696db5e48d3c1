#!/usr/bin/env bash
# Checks a program as a user of a package meets it: its sample pass prints
# exactly the sample's bytes, --version tells NAME (PACKAGE) VERSION on its
# first line and --help starts with "Usage: NAME" and names the manual ("man
# NAME", or NAME.txt on Windows), each with status 0. tools/check-package runs
# it on the installed programs and the Windows ones under wine, CTest on the
# build's.
# Usage: check-program.sh NAME PACKAGE VERSION SAMPLE-IN SAMPLE-OUT COMMAND...
#   SAMPLE-IN and SAMPLE-OUT are the programs' CP866 bytes.
set -uo pipefail
name=$1 package=$2 version=$3 sample_in=$4 sample_out=$5
shift 5

fail() {
  echo "FAIL: $name: $*"
  exit 1
}

actual="$("$@" <"$sample_in" | od -An -c)"
[ "$actual" = "$(od -An -c "$sample_out")" ] || fail "$* printed other bytes than $sample_out"
text="$("$@" --version </dev/null)" || fail "--version failed"
[ "$(head -n 1 <<<"$text")" = "$name ($package) $version"$'\r' ] ||
  fail "--version does not tell version $version: $text"
text="$("$@" --help </dev/null)" || fail "--help failed"
[ "$(head -n 1 <<<"$text")" = "Usage: $name"$'\r' ] || fail "--help does not start with its usage: $text"
grep -Eq "man $name |$name\.txt beside" <<<"$text" || fail "--help does not tell where the manual is"
echo "$name: the sample pass, --version and --help as a package's user meets them"
