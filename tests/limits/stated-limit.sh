#!/usr/bin/env bash
# Checks the memory figure of pairmask's manual pages (LIMITS): a sentence
# of the size they name is masked under the address-space limit they name,
# and runs out of memory, with the report and exit code 1, under a limit
# 3 MiB lower, so that the figure is neither too small nor loose. The
# figure holds for every build (a clang build needs some 900 KiB more than
# a g++ one), hence the room between the two.
# Usage: stated-limit.sh PROGRAM PAGE RUSSIAN-PAGE
set -uo pipefail
program=$1 page=$2 russian=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

figure='a ([0-9]+) MiB sentence needs a limit of [0-9]+ MiB \(([0-9]+) KiB\)'
line=$(grep -Eo "$figure" "$page") || { echo "FAIL: $page states no limit"; exit 1; }
mebibytes=$(sed -E "s/$figure/\1/" <<<"$line")
kibibytes=$(sed -E "s/$figure/\2/" <<<"$line")
grep -q "[^0-9]$mebibytes .*($kibibytes " "$russian" ||
  { echo "FAIL: $russian does not state $kibibytes KiB for $mebibytes MiB"; exit 1; }

# Words that form no pair, so that the masked sentence is the sentence.
yes 'ab cd' | tr '\n' ' ' | head -c "$((mebibytes * 1048576))" >"$scratch/sentence"
{ cat "$scratch/sentence"; printf '\n\n'; } >"$scratch/in"
{ printf 'Vvedite predlogenie\r\n'; cat "$scratch/sentence"; printf '\r\n'; } >"$scratch/expected"

# Runs the program under a limit of $1 KiB; its exit code.
run_limited() {
  (ulimit -v "$1" && exec "$program") <"$scratch/in" >"$scratch/out" 2>"$scratch/err"
}

failed=0
run_limited "$kibibytes"
status=$?
if [[ "$status" -ne 0 || -s "$scratch/err" ]] || ! cmp -s "$scratch/expected" "$scratch/out"; then
  cmp -s "$scratch/expected" "$scratch/out" && shown="is" || shown="is not"
  echo "FAIL: under $kibibytes KiB, exit code $status, standard output $shown the sentence," \
    "standard error:"
  head -c 300 "$scratch/err"
  failed=1
fi
below=$((kibibytes - 3072))
run_limited "$below"
status=$?
if [[ "$status" -ne 1 ]] || ! grep -q $'^Out of memory.\r$' "$scratch/err"; then
  echo "FAIL: under $below KiB, exit code $status, not 1 with Out of memory:"
  head -c 300 "$scratch/err"
  failed=1
fi
[[ "$failed" -eq 0 ]] && echo "a $mebibytes MiB sentence fits in $kibibytes KiB and not in $below KiB"
exit "$failed"
