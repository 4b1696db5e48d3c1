#!/usr/bin/env bash
# Runs a program under memory limits and checks that where memory runs out
# it ends the one way every error does: what was buffered for standard output
# written out, then the "Out of memory" report, then exit code 1. Where
# memory ran out is not known, so the report's location is the entry of the
# running dialogue: its offset in the executable, as nm (binutils) lists it.
# Two checks:
#   large  The limit is the smallest address space, to 64 KiB, that the
#          sample pass fits in, found by bisection; under it the large input
#          must run out, which it does at the program's first read: what is
#          on standard output then is what a refused first read leaves, the
#          output with a folder as the input.
#   start  The sample pass under every limit, in steps of 8 KiB, from the
#          least the program loads in to the one it fits in: in the lowest
#          the heap has nothing to give from the start, neither the C++
#          library's emergency pool for exceptions nor the exception that
#          would tell of it. Each run ends normally or with the report, its
#          standard output a prefix of the whole pass's; none by a signal.
# Usage: out-of-memory.sh large NAME PROGRAM SAMPLE LARGE BYTES
#          LARGE repeated to BYTES bytes is the large input.
#        out-of-memory.sh start NAME PROGRAM SAMPLE
set -uo pipefail
check=$1 name=$2 program=$3 sample=$4 large=${5:-} bytes=${6:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs PROGRAM with its address space limited to $1 KiB, input from $2.
run_limited() {
  (ulimit -v "$1" && exec "$program") <"$2" >"$scratch/out" 2>"$scratch/err"
}

# LARGE repeated to BYTES bytes, on standard output: doubled to a chunk of
# at least 1 MiB (or BYTES), then that chunk over and over.
large_input() {
  cp "$large" "$scratch/chunk"
  while (($(stat -c %s "$scratch/chunk") < 1048576 && $(stat -c %s "$scratch/chunk") < bytes)); do
    cat "$scratch/chunk" "$scratch/chunk" >"$scratch/double"
    mv "$scratch/double" "$scratch/chunk"
  done
  while cat "$scratch/chunk"; do :; done 2>/dev/null | head -c "$bytes"
}

# The smallest limit, to 64 KiB, under which the input $1 runs to a normal end.
smallest_limit() {
  local low=1024 high=262144
  run_limited "$high" "$1" || return 1
  while ((high - low > 64)); do
    local middle=$(((low + high) / 2))
    if run_limited "$middle" "$1"; then high=$middle; else low=$middle; fi
  done
  echo "$high"
}

# The smallest limit, to 8 KiB, under which the program is loaded at all,
# below $1: under less the loader fails, with exit code 127.
loaded_limit() {
  local low=0 high=$1
  while ((high - low > 8)); do
    local middle=$(((low + high) / 2))
    run_limited "$middle" "$sample"
    if (($? != 127)); then high=$middle; else low=$middle; fi
  done
  echo "$high"
}

# The offset of NAME::RunDialogue() in PROGRAM, as 8 uppercase hex digits.
dialogue_offset() {
  local address
  address=$(nm -C "$program" | awk -v symbol="$name::RunDialogue()" \
    'NF == 3 && $2 == "T" && $3 == symbol { print $1 }')
  [[ -n "$address" ]] || return 1
  printf '%08X' "$((16#$address))"
}

# Checks that the last run ended with the report: exit code $1, standard
# error the report, standard output the file $2 (a prefix of it with $3 set).
expect_report() {
  local status=$1 expected_out=$2 prefix=${3:-}
  local location
  location=$(dialogue_offset) || { echo "FAIL: nm lists no $name::RunDialogue() in $program"; return 1; }
  local report
  report=$(od -An -c "$scratch/err" | tr -s ' ')
  local wanted
  wanted=$(printf 'Exception EOutOfMemory in module %s at %s.\r\nOut of memory.\r\n\r\n' \
    "$name" "$location" | od -An -c | tr -s ' ')
  local failed=0
  if [[ "$status" -ne 1 ]]; then echo "FAIL: exit code $status, not 1"; failed=1; fi
  if [[ "$report" != "$wanted" ]]; then
    echo "FAIL: standard error is not the report, located at $location:"; od -c "$scratch/err" | head
    failed=1
  fi
  local compared=()
  [[ -z "$prefix" ]] || compared=(-n "$(stat -c %s "$scratch/out")")
  if ! cmp -s "${compared[@]}" "$expected_out" "$scratch/out"; then
    echo "FAIL: standard output is not what was buffered:"; od -c "$scratch/out" | head; failed=1
  fi
  return "$failed"
}

# The large input under the limit that the sample pass fits in.
check_large() {
  "$program" <"$scratch" >"$scratch/expected" 2>/dev/null
  local limit
  limit=$(smallest_limit "$sample") || { echo "FAIL: no limit fits the sample pass"; return 1; }
  echo "the sample pass fits in $limit KiB"
  large_input >"$scratch/large"
  run_limited "$limit" "$scratch/large"
  expect_report $? "$scratch/expected"
}

# The sample pass under each limit from the least the program loads in.
check_start() {
  "$program" <"$sample" >"$scratch/expected" 2>/dev/null
  local limit least
  limit=$(smallest_limit "$sample") || { echo "FAIL: no limit fits the sample pass"; return 1; }
  least=$(loaded_limit "$limit")
  echo "the program loads in $least KiB and the sample pass fits in $limit KiB"
  local failed=0 reported=0
  for ((kib = least; kib <= limit; kib += 8)); do
    run_limited "$kib" "$sample"
    local status=$?
    ((status == 0)) && continue
    if ! expect_report "$status" "$scratch/expected" prefix >"$scratch/verdict"; then
      echo "under $kib KiB:"
      cat "$scratch/verdict"
      failed=1
    fi
    ((reported += 1))
  done
  echo "$reported of the limits ran out of memory and reported it"
  ((reported > 0)) || { echo "FAIL: no limit ran out of memory"; failed=1; }
  return "$failed"
}

case $check in
  large) check_large ;;
  start) check_start ;;
  *) echo "out-of-memory.sh: no check $check (large, start)" >&2; exit 2 ;;
esac
