#!/usr/bin/env bash
# Runs a program on pairs of inputs that must give the same dialogue, byte for
# byte, on stdout and stderr and in the exit code:
#   cut     input cut at every position, once by the end of the stream and
#           once by a 0x1A byte followed by the rest;
#   blanks  every blank between tokens replaced by each other byte that
#           separates tokens (0x00..0x1F but LF, CR and 0x1A).
# Usage: relations.sh cut|blanks PROGRAM INPUT
set -uo pipefail
relation=$1 program=$2 input=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

run() {
  "$program" <"$scratch/$1" >"$scratch/$1.out" 2>"$scratch/$1.err"
  echo $? >"$scratch/$1.status"
}

same() {
  run "$1"
  run "$2"
  for part in out err status; do
    if ! cmp -s "$scratch/$1.$part" "$scratch/$2.$part"; then
      echo "FAIL ($3): $part differs"
      cmp "$scratch/$1.$part" "$scratch/$2.$part" | head -n 1
      failures=$((failures + 1))
    fi
  done
}

case $relation in
  cut)
    size=$(stat -c %s "$input")
    for ((k = 0; k <= size; k++)); do
      head -c "$k" "$input" >"$scratch/ended"
      { head -c "$k" "$input"; printf '\x1a'; tail -c +$((k + 1)) "$input"; } >"$scratch/marked"
      same ended marked "cut at $k"
    done
    ;;
  blanks)
    cp "$input" "$scratch/plain"
    for byte in $(seq 0 31); do
      case $byte in 10 | 13 | 26) continue ;; esac
      octal=$(printf '%03o' "$byte")
      tr ' ' "\\$octal" <"$input" >"$scratch/separated"
      same plain separated "blank as byte $byte"
    done
    ;;
  *)
    echo "unknown relation $relation" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] && echo "all pairs agree" || exit 1
