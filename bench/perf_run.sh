#!/usr/bin/env bash
# Whole-program performance report: builds the game and the minimal reference
# window, then runs bench/perf_report.py (start to logo, logo to main, tick
# spread, CPU time per second and peak memory against the reference, medians
# of several runs). Takes about runs x (seconds + 10) seconds.
# Usage: bench/perf_run.sh [build folder, default build] [seconds, default 60] [runs, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath "${1:-build}")
SECONDS_RUN=${2:-60}
RUNS=${3:-3}

cmake --build "$BUILD_DIR" --target skyjump perf_min_window -j2 >/dev/null
APP=$(find "$BUILD_DIR" -name skyjump -type f -perm -u+x -not -path '*/CMakeFiles/*' | head -1)
[[ -n $APP ]] || { echo "no skyjump in $BUILD_DIR" >&2; exit 1; }

exec python3 bench/perf_report.py --app-dir "$(dirname "$APP")" \
  --min-window "$BUILD_DIR/bench/perf_min_window" --pictures assets/pictures \
  --seconds "$SECONDS_RUN" --runs "$RUNS"
