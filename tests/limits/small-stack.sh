#!/usr/bin/env bash
# Runs a program's sample dialogue with its stack limited to the size that
# the manuals' LIMITS section gives, and checks that the dialogue is the
# sample's byte for byte, with exit code 0: a frame that grows past that
# size would end the program with SIGSEGV and no report.
# Usage: small-stack.sh PROGRAM SAMPLE-IN SAMPLE-OUT KIB
set -uo pipefail
program=$1 sample=$2 expected=$3 kib=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(ulimit -s "$kib" && exec "$program") <"$sample" >"$scratch/out" 2>"$scratch/err"
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: exit $status with the stack limited to $kib KiB"
  exit 1
fi
if ! cmp -s "$scratch/out" "$expected"; then
  echo "FAIL: the dialogue differs from the sample with the stack limited to $kib KiB"
  exit 1
fi
if [ -s "$scratch/err" ]; then
  echo "FAIL: stderr is not empty with the stack limited to $kib KiB"
  exit 1
fi
echo "small-stack: $(basename "$program") runs its sample in $kib KiB of stack"
