#!/bin/sh
# Whether a Windows program is shipped stripped: no debug sections, no symbol table.
# Usage: check_stripped.sh TRIPLE PROGRAM
set -eu
triple=$1
program=$2
status=0
sections=$("$triple-objdump" -h "$program" | awk '$2 ~ /^\.debug/ { print $2 }')
if [ -n "$sections" ]; then
  echo "FAIL: $program carries debug sections:" $sections
  status=1
fi
symbols=$("$triple-nm" "$program" 2>&1 | grep -vc 'no symbols' || true)
if [ "$symbols" -ne 0 ]; then
  echo "FAIL: $program carries a symbol table of $symbols entries"
  status=1
fi
[ $status -eq 0 ] && echo "$program: stripped"
exit $status
