#!/usr/bin/env bash
# Runs a program on pairs of inputs that must give the same dialogue, byte for
# byte, on stdout and stderr and in the exit code:
#   cut     input cut at every position, once by the end of the stream and
#           once by a 0x1A byte followed by the rest;
#   blanks  every blank between tokens replaced by each other byte that
#           separates tokens (0x00..0x1F but LF, CR and 0x1A).
# Each run must also end as the program's runs do: its dialogue on stdout,
# and exit 0 with nothing on stderr or exit 1 with the error report; two runs
# of a program that cannot start at all would agree too.
# Usage: relations.sh cut|blanks PROGRAM INPUT
# E2E_WRAPPER, if set, is the command that runs PROGRAM (words split at blanks),
# as for the end-to-end runner.
set -uo pipefail
relation=$1 program=$2 input=$3
read -r -a emulator <<<"${E2E_WRAPPER:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

run() {
  "${emulator[@]}" "$program" <"$scratch/$1" >"$scratch/$1.out" 2>"$scratch/$1.err"
  echo $? >"$scratch/$1.status"
}

# Whether run $1 ended as a run of the program does; says why not, for $2.
ended_well() {
  local status
  status=$(cat "$scratch/$1.status")
  if [ ! -s "$scratch/$1.out" ]; then
    echo "FAIL ($2): the $1 run wrote nothing on stdout (exit $status)"
    head -c 300 "$scratch/$1.err"
    return 1
  fi
  case $status in
    0) [ ! -s "$scratch/$1.err" ] && return 0 ;;
    1) head -c 10 "$scratch/$1.err" | grep -qx 'Exception ' && return 0 ;;
  esac
  echo "FAIL ($2): the $1 run ended with exit $status and this on stderr:"
  head -c 300 "$scratch/$1.err"
  return 1
}

same() {
  run "$1"
  run "$2"
  ended_well "$1" "$3" || failures=$((failures + 1))
  ended_well "$2" "$3" || failures=$((failures + 1))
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
