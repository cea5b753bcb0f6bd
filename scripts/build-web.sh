#!/usr/bin/env bash
# Builds the game as a page for any web server: build-web/ (index.html and
# the files it loads) and build-web/Skyjump-web.zip. Installs what is missing
# (Debian's emscripten, which downloads nothing at build time).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/install-missing.sh
# emscripten, the build's own tools and the pictures' cutter; fonttools
# makes the page's font files, Pillow its install icons; zip packs the page.
install_missing emscripten cmake ninja-build libstb-dev libjpeg-turbo-progs fonts-nanum \
  python3 python3-fonttools python3-pil zip

# Debian's emscripten runs on the system's node, which does not look in
# Debian's own node modules by itself.
export NODE_PATH=/usr/share/nodejs
build=${SKYJUMP_WEB_BUILD_DIR:-$root/build-web-cmake}
page=$root/build-web

emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSKYJUMP_BACKEND=web -DBUILD_TESTING=OFF -DSKYJUMP_BENCH=OFF \
  -DSKYJUMP_WEB_PAGE_DIR="$page" >/dev/null
cmake --build "$build" --target skyjump -j "${SKYJUMP_JOBS:-2}"

rm -f "$page/Skyjump-web.zip"
(cd "$page" && find . -type f ! -name Skyjump-web.zip | LC_ALL=C sort | zip -q -X Skyjump-web.zip -@)
echo "The page: $page (and $page/Skyjump-web.zip)"
