#!/usr/bin/env bash
# Whether a Windows program is shipped stripped: no debug sections, no symbol table.
# A tool that fails (a program it cannot read, a missing objdump) fails the check.
# Usage: check_stripped.sh TRIPLE PROGRAM
set -euo pipefail
triple=$1
program=$2
status=0
sections=$("$triple-objdump" -h "$program" | awk '$2 ~ /^\.debug/ { print $2 }')
if [[ -n $sections ]]; then
  echo "FAIL: $program carries debug sections:" $sections
  status=1
fi
# nm says "no symbols" on stderr, with status 0, for a stripped program.
listing=$("$triple-nm" "$program" 2>&1)
symbols=$(grep -vc 'no symbols' <<<"$listing" || true)
if ((symbols != 0)); then
  echo "FAIL: $program carries a symbol table of $symbols entries"
  status=1
fi
((status == 0)) && echo "$program: stripped"
exit $status
