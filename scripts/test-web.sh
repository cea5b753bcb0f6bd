#!/usr/bin/env bash
# The web build's tests: the layers without windows built with emscripten and
# run under node (build-web-tests/), then the page itself (build-web/, built
# by scripts/build-web.sh) in headless Chromium. Installs what is missing.
# Arguments go to the page's tests (e.g. -k editor); WEB_VIEWS=DIR keeps
# screenshots of each page size there to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/install-missing.sh
install_missing emscripten cmake ninja-build googletest libstb-dev fonts-nanum \
  chromium python3-websocket

bash scripts/build-web.sh

# Debian's emscripten runs on the system's node, which does not look in
# Debian's own node modules by itself; this emscripten's output runs under
# node 20 only without its fetch.
export NODE_PATH=/usr/share/nodejs
build=$root/build-web-tests
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSKYJUMP_BACKEND=web -DBUILD_TESTING=ON -DSKYJUMP_BENCH=OFF \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >/dev/null
cmake --build "$build" --target skyjump_tests -j "${SKYJUMP_JOBS:-2}"
ctest --test-dir "$build" --no-tests=error --output-on-failure -j "$(nproc)" --timeout 600

views=()
if [[ -n ${WEB_VIEWS:-} ]]; then views=(--views "$WEB_VIEWS"); fi
/usr/bin/python3 tests/web/test_web_page.py --page "$root/build-web" \
  --failures "$build/e2e-failures" "${views[@]}" "$@"

# The built page after one visit: with the server stopped, after a new build,
# and as Chromium judges it for installing.
/usr/bin/python3 tests/web/media/test_web_offline.py --site "$root/build-web" \
  --shell-script scripts/web_app_shell.py --worker toolkit/web/shell/sw.js \
  --manifest toolkit/web/shell/manifest.webmanifest --pictures assets/pictures
