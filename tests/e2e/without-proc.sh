#!/usr/bin/env bash
# Runs PROGRAM as a bare chroot or container would, with nothing on /proc
# (an empty tmpfs mounted there, in a mount namespace of its own), under an
# argv[0] of 3,000 bytes: the name that a program must then report itself by.
# It needs the right to make a mount namespace (root). As E2E_WRAPPER:
#   without-proc.sh PROGRAM
set -euo pipefail
name=$(printf 'n%.0s' $(seq 3000))
exec unshare --mount --propagation private -- \
  bash -c 'mount -t tmpfs none /proc && exec -a "$1" "$0"' "$1" "$name"
