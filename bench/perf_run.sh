#!/usr/bin/env bash
# Runs the real program under its own Xvfb with the runner running and reports
# its CPU time per second and peak memory.
# Usage: bench/perf_run.sh [build/app] [seconds]
set -euo pipefail
APP_DIR=$(realpath "${1:-build/app}")
SECONDS_RUN=${2:-20}
WORK=$(mktemp -d)
DISPLAY_NUM=:$((90 + RANDOM % 100))
cleanup() {
  [[ -n ${APP_PID:-} ]] && kill "$APP_PID" 2>/dev/null || true
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

cp -r "$APP_DIR" "$WORK/app"
Xvfb "$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=$DISPLAY_NUM
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$WORK/app/skyjump" >"$WORK/log" 2>&1 &
APP_PID=$!

# The main window appears two seconds after the logo.
WIN=""
for _ in $(seq 100); do
  WIN=$(xdotool search --name '^새싹 점프$' 2>/dev/null | head -1 || true)
  [[ -n $WIN ]] && break
  sleep 0.1
done
[[ -n $WIN ]] || { echo "main window did not appear"; cat "$WORK/log"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$WIN")"
# START lies at 752,78 (203 x 63) in the client area.
xdotool mousemove $((X + 850)) $((Y + 110)) click 1
sleep 1

clk=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
t0=$(ticks); s0=$(date +%s.%N)
sleep "$SECONDS_RUN"
t1=$(ticks); s1=$(date +%s.%N)
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$APP_PID/status")
rss=$(awk '/VmRSS/ {print $2}' "/proc/$APP_PID/status")
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v clk="$clk" -v hwm="$hwm" -v rss="$rss" 'BEGIN {
  printf "cpu_ms_per_s %.1f\npeak_memory_kb %d\nrss_kb %d\n", (t1 - t0) / clk * 1000 / (s1 - s0), hwm, rss }'
