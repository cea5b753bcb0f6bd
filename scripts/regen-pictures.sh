#!/bin/sh
# Rebuilds the picture generator and redraws every picture into assets/pictures/.
# Usage: scripts/regen-pictures.sh [--preview DIR]
#   --preview DIR  also writes PNG previews (and copies with the controls'
#                  rectangles drawn in) into DIR; they are not committed.
# Needs: Qt 6 (qt6-base-dev), libgif-dev, fonts-nanum, cmake, ninja-build.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKYJUMP_PICTURES_BUILD:-$root/build-regen-pictures}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DSKYJUMP_BENCH=OFF >/dev/null
cmake --build "$build" --target skyjump_assetgen -j2

QT_QPA_PLATFORM=offscreen "$build/assets/skyjump_assetgen" "$root/assets/pictures" "$@"
chmod 644 "$root"/assets/pictures/*
echo "pictures written to $root/assets/pictures"
