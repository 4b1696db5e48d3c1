#!/usr/bin/env bash
# Runs a program once for every read and write it makes on its standard
# descriptors, with the fault-injecting library preloaded to disturb that one
# call, and checks each run against the undisturbed one:
#   errno:N  on stdin or stdout: exit 1, the report "I/O error N." (a
#            descriptor not open the right way is 104 or 105), stdout an exact
#            prefix of the undisturbed output (for stdin: everything written
#            before that read; for stdout: everything before that write), and
#            no call on the descriptor after the failure;
#            on stderr: exit 1 and stdout as undisturbed; the report is lost;
#   eintr, short: the undisturbed stdout, stderr and exit code, byte for byte.
# Undisturbed, with stdout a file, every write but the last is of 128 bytes.
# Stdout is a character device (/dev/null: flushed at every statement) or a
# disk file (flushed when the buffer fills); the library captures its bytes.
# Usage: sweep.sh INJECTOR PROGRAM INPUT FAILING-INPUT
# E2E_WRAPPER, if set, is the qemu-user command that runs PROGRAM (words
# split at blanks), as for the end-to-end runner; the library is then
# preloaded into the program alone.
set -uo pipefail
injector=$1 program=$2 input=$3 failing=$4
read -r -a emulator <<<"${E2E_WRAPPER:-}"
# In the environment the emulator's own loader would try it too, and say so
# on stderr; qemu hands the program what QEMU_SET_ENV sets.
preload=LD_PRELOAD
[ ${#emulator[@]} -eq 0 ] || preload=QEMU_SET_ENV=LD_PRELOAD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
name=$(basename "$program")
failures=0 runs=0
# AddressSanitizer wants to come first among the preloaded libraries.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# run TAG INPUT SINK [FD CALL FAULT]: one run, its files under $scratch/TAG.
run() {
  local tag=$1 in=$2 sink=$3
  local target=/dev/null
  [ "$sink" = file ] && target="$scratch/$tag.file"
  env "$preload=$injector" SWEEP_LOG="$scratch/$tag.log" SWEEP_CAPTURE="$scratch/$tag.out" \
    ${4:+SWEEP_FD=$4 SWEEP_CALL=$5 SWEEP_FAULT=$6} \
    "${emulator[@]}" "$program" <"$in" >"$target" 2>"$scratch/$tag.err"
  echo $? >"$scratch/$tag.status"
  runs=$((runs + 1))
}

fail() {
  echo "FAIL ($1): $2"
  failures=$((failures + 1))
}

# The calls an undisturbed run made on descriptor $2, and those after a failure.
calls() { awk -v fd="$2" '$1 == "calls" { print $(fd + 2) }' "$scratch/$1.log"; }
after_failure() { awk '$1 == "calls" { print $6 }' "$scratch/$1.log"; }
# The bytes on stdout before read $2 of the undisturbed console run.
written_before_read() { awk -v k="$2" '$1 == "read" && $2 == k { print $4 }' "$scratch/$1.log"; }
# The bytes on stdout before write $2 of the undisturbed run $1.
written_before_write() { awk -v k="$2" '$1 == "write" && $2 == k { print $4 }' "$scratch/$1.log"; }

same_as() {
  local part
  for part in out err status; do
    cmp -s "$scratch/$1.$part" "$scratch/$2.$part" || fail "$3" "$part differs from the undisturbed run"
  done
}

# The report with its location masked, as a refusal of error $2 leaves it.
report_is() {
  local expected
  expected=$(printf 'Exception EInOutError in module %s at ########.\r\n%s\r\n\r\n' "$name" "$2")
  [ "$(sed 's/ at [0-9A-F]\{8\}\./ at ########./' "$scratch/$1.err")" = "$expected" ] ||
    fail "$3" "stderr is not the report of \"$2\""
}

refused() {
  local tag=$1 expected_status=$2 message=$3 prefix=$4 context=$5
  [ "$(cat "$scratch/$tag.status")" = "$expected_status" ] || fail "$context" "exit $(cat "$scratch/$tag.status")"
  [ -n "$message" ] && report_is "$tag" "$message" "$context"
  cmp -s "$scratch/$tag.out" "$prefix" || fail "$context" "stdout is not the expected prefix"
  [ "$(after_failure "$tag")" = 0 ] || fail "$context" "$(after_failure "$tag") calls after the failure"
}

# sweep_descriptor SINK FD BASE INPUT: every call of FD in turn, every fault.
sweep_descriptor() {
  local sink=$1 fd=$2 base=$3 in=$4 k fault tag context
  for ((k = 1; k <= $(calls "$base" "$fd"); k++)); do
    for fault in eintr short errno:5 errno:9; do
      tag="$base.$fd.$k.$fault" context="$name, stdout $sink, fd $fd call $k $fault"
      run "$tag" "$in" "$sink" "$fd" "$k" "$fault"
      case "$fd:$fault" in
        *:eintr | *:short) same_as "$tag" "$base" "$context" ;;
        0:errno:*)
          head -c "$(written_before_read console "$k")" "$scratch/console.out" >"$scratch/prefix"
          refused "$tag" 1 "$([ "$fault" = errno:9 ] && echo 'I/O error 104.' || echo 'I/O error 5.')" \
            "$scratch/prefix" "$context" ;;
        1:errno:*)
          head -c "$(written_before_write "$base" "$k")" "$scratch/$base.out" >"$scratch/prefix"
          refused "$tag" 1 "$([ "$fault" = errno:9 ] && echo 'I/O error 105.' || echo 'I/O error 5.')" \
            "$scratch/prefix" "$context" ;;
        2:errno:*) refused "$tag" 1 "" "$scratch/$base.out" "$context" ;;
      esac
    done
  done
}

# With stdout a file, the output goes out in whole 128-byte blocks, the
# stream buffer's, however long its lines; only the last write is shorter.
whole_blocks() {
  awk -v total="$(stat -c %s "$scratch/file.out")" '
    $1 == "write" { if (n++ && $4 - last != 128) bad = 1; last = $4 }
    END { exit bad || (n && total - last > 128) }' "$scratch/file.log" ||
    fail file "a write to the file other than the last is not of 128 bytes"
}

for sink in console file; do
  run "$sink" "$input" "$sink"
  [ "$sink" = console ] || whole_blocks
  run "$sink-failing" "$failing" "$sink"
  [ "$(cat "$scratch/$sink.status")" = 0 ] || fail "$sink" "the undisturbed run did not exit 0"
  # A sweep of no calls passes whatever the program does: the library must
  # have met its reads and its writes.
  if [ "$(calls "$sink" 0)" -eq 0 ] || [ "$(calls "$sink" 1)" -eq 0 ]; then
    fail "$sink" "the library met no read of stdin or no write to stdout"
  fi
  [ "$(cat "$scratch/$sink-failing.status")" = 1 ] || fail "$sink" "the failing run did not exit 1"
  sweep_descriptor "$sink" 0 "$sink" "$input"
  sweep_descriptor "$sink" 1 "$sink" "$input"
  sweep_descriptor "$sink" 2 "$sink-failing" "$failing"
done
echo "sweep: $name, $runs runs, $failures failures"
[ "$failures" -eq 0 ]
