#!/bin/sh
# Regenerates assets/stages/FF.wpx from its UTF-8 source assets/stages/stages.txt:
# code page 949 (strict: a character it cannot hold stops the conversion), CR LF after every
# line, no byte-order mark.
set -eu

dir=$(cd "$(dirname "$0")/../assets/stages" && pwd)
tmp=$(mktemp)
trap 'rm -f "$tmp" "$tmp.lf"' EXIT

# Two steps, not a pipe: a failing iconv must stop the script.
iconv -f UTF-8 -t CP949 "$dir/stages.txt" > "$tmp.lf"
sed 's/$/\r/' "$tmp.lf" > "$tmp"
rm -f "$tmp.lf"
chmod 644 "$tmp"
mv "$tmp" "$dir/FF.wpx"
trap - EXIT
