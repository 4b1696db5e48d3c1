#!/usr/bin/env bash
# pairmask reads a sentence of MIB mebibytes whole and writes it back masked:
# "a b a b ... " comes back as "* b * b ... ", with nothing on stderr.
# Usage: long-line.sh PROGRAM MIB
# E2E_WRAPPER, if set, is the command that runs PROGRAM (words split at blanks),
# as for the end-to-end runner.
set -euo pipefail
program=$1 size=$(($2 * 1024 * 1024))
read -r -a emulator <<<"${E2E_WRAPPER:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

words() { yes "$1" | tr '\n' ' ' | head -c "$size" || true; }

expected=$({ printf 'Vvedite predlogenie\r\n'; words '* b'; printf '\r\n'; } | sha256sum)
actual=$({ words 'a b'; printf '\n'; } |
  { "${emulator[@]}" "$program" 2>"$scratch/err"; echo $? >"$scratch/status"; } | sha256sum)
status=$(cat "$scratch/status")
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; cat "$scratch/err"; exit 1; }
[ ! -s "$scratch/err" ] || { echo "FAIL: stderr not empty"; head -c 300 "$scratch/err"; exit 1; }
[ "$actual" = "$expected" ] || { echo "FAIL: output differs from the masked sentence"; exit 1; }
echo "a line of $2 MiB came back masked"
