#!/usr/bin/env bash
# Whole-program performance report: builds the game and the minimal reference
# window, then runs bench/perf_report.py (start to logo, logo to main, tick
# spread, CPU time per second and peak memory against the reference, medians
# of several runs). Takes about runs x (seconds + 10) seconds.
# With "full-screen" as fourth argument it measures instead the game full
# screen at 1920 x 1080 against the game framed on a screen of that size.
# Usage: bench/perf_run.sh [build folder, default build] [seconds, default 60] [runs, default 3]
#        [full-screen]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath "${1:-build}")
SECONDS_RUN=${2:-60}
RUNS=${3:-3}
PERF_OPTIONS=()
[[ ${4:-} == full-screen ]] && PERF_OPTIONS=(--full-screen)

cmake --build "$BUILD_DIR" --target skyjump perf_min_window -j2 >/dev/null
# The build puts the program and the files it reads into <build>/app.
[[ -x $BUILD_DIR/app/skyjump ]] || { echo "no $BUILD_DIR/app/skyjump" >&2; exit 1; }

exec python3 bench/perf_report.py "${PERF_OPTIONS[@]}" --app-dir "$BUILD_DIR/app" \
  --min-window "$BUILD_DIR/bench/perf_min_window" --pictures assets/pictures \
  --seconds "$SECONDS_RUN" --runs "$RUNS"
