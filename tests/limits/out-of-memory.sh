#!/usr/bin/env bash
# Runs a program under a memory limit until memory runs out, and checks that
# it ends the one way every error does: what was buffered for standard output
# written out, then the "Out of memory" report, then exit code 1. Where
# memory ran out is not known, so the report's location is the entry of the
# running dialogue: its offset in the executable, as nm (binutils) lists it.
#   rootmax   the smallest address-space limit that a one-element pass fits
#             in is found by bisection; a count of 65535 must then run out.
#   pairmask  a 300 MB sentence under a 200 MB limit.
# Usage: out-of-memory.sh rootmax|pairmask PROGRAM
set -uo pipefail
name=$1 program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs PROGRAM with its address space limited to $1 KiB, input from $2.
run_limited() {
  (ulimit -v "$1" && exec "$program") <"$2" >"$scratch/out" 2>"$scratch/err"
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

# The offset of NAME::RunDialogue() in PROGRAM, as 8 uppercase hex digits.
dialogue_offset() {
  local address
  address=$(nm -C "$program" | awk -v symbol="$name::RunDialogue()" \
    'NF == 3 && $2 == "T" && $3 == symbol { print $1 }')
  [[ -n "$address" ]] || return 1
  printf '%08X' "$((16#$address))"
}

expect_report() {
  local status=$1 expected_out=$2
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
  if ! cmp -s "$expected_out" "$scratch/out"; then
    echo "FAIL: standard output is not what was buffered:"; od -c "$scratch/out" | head; failed=1
  fi
  return "$failed"
}

case $name in
  rootmax)
    printf '1\n5\nn\n\n\n' >"$scratch/small"
    printf '65535\n' >"$scratch/large"
    # Memory runs out as the array is sized, after the count prompt: what was
    # buffered by then is what a bad count leaves.
    printf 'x\n' | "$program" >"$scratch/expected" 2>/dev/null
    limit=$(smallest_limit "$scratch/small") || { echo "FAIL: no limit fits a short pass"; exit 1; }
    echo "a one-element pass fits in $limit KiB"
    run_limited "$limit" "$scratch/large"
    expect_report $? "$scratch/expected"
    ;;
  pairmask)
    head -c 300000000 /dev/zero | tr '\0' a >"$scratch/large"
    printf 'Vvedite predlogenie\r\n' >"$scratch/expected"
    run_limited 200000 "$scratch/large"
    expect_report $? "$scratch/expected"
    ;;
  *)
    echo "usage: $0 rootmax|pairmask PROGRAM" >&2
    exit 2
    ;;
esac
