#!/usr/bin/env bash
# Checks a manual page as Debian's lintian does and more strictly: groff
# warns of nothing at all (-ww: an undefined macro, a bad escape, a line
# that cannot be broken) and man --warnings, lintian's own check, says
# nothing. An English page formats on any device, a Russian one (ru) on the
# UTF-8 device alone, the only one it is for.
# Usage: check-manual.sh PAGE en|ru
set -uo pipefail
page=$1 language=$2

warnings="$(groff -ww -z -t -man -Tutf8 "$page" 2>&1)"
if [ "$language" = en ]; then
  warnings+="$(groff -ww -z -man "$page" 2>&1)"
fi
warnings+="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "FAIL: $page: $warnings"
  exit 1
fi
echo "$page formats without a warning"
