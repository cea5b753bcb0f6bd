#!/usr/bin/env bash
# Regenerates every committed asset into a temporary folder and compares the
# bytes with the committed files: the generators must reproduce them.
# Usage: check_regen.sh SOURCE_DIR ASSETGEN_BINARY
set -euo pipefail
src=$1
assetgen=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

compare() {  # committed regenerated
  if ! cmp -s "$1" "$2"; then
    echo "FAIL: $(basename "$1") differs from what its generator makes now" >&2
    status=1
  fi
}

# Pictures.
mkdir "$work/pictures"
QT_QPA_PLATFORM=offscreen "$assetgen" "$work/pictures" >/dev/null
for f in "$src"/assets/pictures/*; do
  compare "$f" "$work/pictures/$(basename "$f")"
done

# Sounds and the tune.
g++ -std=c++20 -O2 -o "$work/synth" "$src/assets/sounds/synth.cpp"
"$work/synth" "$work" >/dev/null
for f in box.wav applous.WAV jump.wav next.wav oop.wav; do
  compare "$src/assets/sounds/$f" "$work/$f"
done
lame --silent --cbr -b 128 -q 2 --noreplaygain "$work/bg.wav" "$work/bg.mp3"
compare "$src/assets/sounds/bg.mp3" "$work/bg.mp3"

# The first stage file.
iconv -f UTF-8 -t CP949 "$src/assets/stages/stages.txt" | sed 's/$/\r/' > "$work/FF.wpx"
compare "$src/assets/stages/FF.wpx" "$work/FF.wpx"

[[ $status == 0 ]] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $status
