#!/bin/sh
# Rebuilds the sound synthesizer and regenerates every sound file in assets/sounds/.
# The synthesizer uses fixed random seeds and lame is deterministic, so a rerun gives the
# same bytes. Needs g++ and lame (Debian package "lame").
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/assets/sounds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v lame >/dev/null 2>&1 || { echo "regen-sounds: lame not found (apt-get install lame)" >&2; exit 1; }

g++ -std=c++20 -O2 -Wall -Wextra -o "$work/synth" "$out/synth.cpp"
"$work/synth" "$work"

for f in box.wav applous.WAV jump.wav next.wav oop.wav; do
    cp "$work/$f" "$out/$f"
done

# Constant bit rate keeps the length exact; the Info tag stays in so players that read it can
# drop the encoder's delay and padding at the loop point.
lame --silent --cbr -b 128 -q 2 --noreplaygain "$work/bg.wav" "$out/bg.mp3"

# Listening aid: length, peak and RMS of every file (the MP3 as lame decodes it).
if command -v sox >/dev/null 2>&1; then
    lame --silent --decode "$out/bg.mp3" "$work/bg-decoded.wav"
    for f in box.wav applous.WAV jump.wav next.wav oop.wav bg.mp3; do
        src="$out/$f"
        [ "$f" = bg.mp3 ] && src="$work/bg-decoded.wav"
        sox "$src" -n stats 2>&1 | awk -v f="$f" '
            /^Pk lev dB/ {pk=$4} /^RMS lev dB/ {rms=$4} /^Length s/ {len=$3}
            END {printf "%-12s %8s s  peak %6s dBFS  RMS %6s dBFS\n", f, len, pk, rms}'
    done
fi
