#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Release build with
# all its tests, the toolkit's null backend with the game's flow through its
# scripted windows, the same suite again under the sanitizers, the stage file,
# wave file and spreadsheet lesson fuzzers for a bounded time each, the Windows
# build's tests under Wine, the Debian package installed, played and removed,
# and the web build: its layers without windows under node, the page in
# headless Chromium.
# FUZZ_SECONDS sets each fuzzer's time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

bash scripts/install-deps.sh

# 1. Release build, every test.
bash scripts/build.sh
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)" --timeout 600

# 2. The null backend: no display, no Qt; the toolkit's core and the game's
# flow and editor through scripted windows on a virtual clock.
cmake -S . -B build-null -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYJUMP_BACKEND=null \
  -DSKYJUMP_BENCH=OFF
cmake --build build-null -j"$(nproc)"
ctest --test-dir build-null --no-tests=error --output-on-failure -j"$(nproc)" --timeout 600

# 3. AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite but
# the e2e tests, which run the real program and belong to the Release build.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYJUMP_SANITIZE=ON \
  -DSKYJUMP_BENCH=OFF
cmake --build build-asan -j"$(nproc)"
# Leaks: tests/robust/lsan.supp passes over the caches that fontconfig, glib
# and PulseAudio keep until the process ends; leaks in our code still fail.
# use_tls=0: GCC 12's LeakSanitizer crashes ("Tracer caught signal 11") on the
# dynamic thread-local storage of a library Qt loads at run time. Not scanning
# thread-local storage can only add leak reports, never hide one.
export LSAN_OPTIONS="suppressions=$ROOT/tests/robust/lsan.supp:use_tls=0:print_suppressions=0"
# Undefined behaviour is already fatal (-fno-sanitize-recover); show where it happened.
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$(nproc)" --timeout 900 -LE e2e
unset LSAN_OPTIONS UBSAN_OPTIONS

# 4. The fuzzers on their seed files, each in a copy so the committed corpus
# does not grow: the stage file reader, the effect player's wave reader, then
# the spreadsheet lesson reader.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKYJUMP_FUZZ=ON -DBUILD_TESTING=OFF -DSKYJUMP_BENCH=OFF
cmake --build build-fuzz --target stage_file_fuzz wave_file_fuzz lesson_sheet_fuzz -j"$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# fuzz NAME CORPUS: runs build-fuzz/fuzz/NAME for FUZZ_SECONDS on a copy of CORPUS.
fuzz() {
  local name=$1 dir="$work/$1"
  mkdir -p "$dir/found"
  cp -r "$2" "$dir/corpus"
  if ! "build-fuzz/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$dir/found/" "$dir/corpus" >"$dir/log" 2>&1; then
    tail -n 80 "$dir/log"
    # Keep the input that failed: it becomes a regression test.
    mkdir -p build-fuzz/found
    cp "$dir"/found/* build-fuzz/found/ 2>/dev/null || true
    echo "$name failed; the input is in build-fuzz/found/" >&2
    exit 1
  fi
  echo "$name:"
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$dir/log"
}
fuzz stage_file_fuzz fuzz/corpus
fuzz wave_file_fuzz fuzz/wave_corpus
fuzz lesson_sheet_fuzz fuzz/sheet_corpus

# 5. The Windows build of the platform-neutral layers and the Windows file,
# code page and folder functions, their tests under Wine in two code pages.
bash scripts/test-windows.sh

# 6. The Debian package: built, installed, played as a user, removed.
bash tests/package/check_package.sh

# 7. The web build: the layers without windows under node, the page itself in
# headless Chromium (about 6 minutes, most of it building).
bash scripts/test-web.sh
