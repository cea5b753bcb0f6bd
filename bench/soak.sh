#!/usr/bin/env bash
# Soak run: the real program under its own Xvfb with the runner running (START
# clicked, 20 frames a second) for a long time, reporting its memory (VmRSS)
# at the start and the end and the heap allocations per second and per frame,
# counted by an LD_PRELOAD shim (bench/alloc_count.c, built here with gcc).
# With PulseAudio installed the tune plays into a private null sink, as on a
# classroom machine with speakers; SOAK_AUDIO=0 runs without any audio device.
# Goal: memory grows by at most 1 MB (exit status 1 otherwise).
# Usage: bench/soak.sh [seconds=600] [build/app]
# Needs: Xvfb, xdotool, x11-utils (xdpyinfo), gcc; pulseaudio for the sound.
set -euo pipefail
cd "$(dirname "$0")/.."
SOAK_SECONDS=${1:-600}
APP_DIR=$(realpath "${2:-build/app}")
SOAK_AUDIO=${SOAK_AUDIO:-1}
WARMUP_SECONDS=15  # loading, caches and the sound pipeline settle before the first sample
REPORT_EVERY=60
GOAL_KB=1024
FRAMES_PER_SECOND=20

[[ -x $APP_DIR/skyjump ]] || { echo "no program at $APP_DIR/skyjump: build it first (scripts/build.sh)"; exit 2; }

WORK=$(mktemp -d)
# shellcheck source=../tests/headless.sh
source tests/headless.sh
trap stop_headless EXIT

gcc -O2 -shared -fPIC -Wall -Wextra -o "$WORK/alloc_count.so" bench/alloc_count.c
# A copy of the application folder: the run never touches the real stage file.
cp -r "$APP_DIR" "$WORK/app"

start_xvfb "$WORK" || { echo "Xvfb did not start"; exit 1; }

audio="none"
if [[ $SOAK_AUDIO != 0 ]]; then
  if start_pulse "$WORK"; then audio="PulseAudio null sink"; else
    echo "pulseaudio did not start; running without audio"; fi
fi

ALLOC_COUNT_FILE=$WORK/allocs LD_PRELOAD=$WORK/alloc_count.so "$WORK/app/skyjump" >"$WORK/log" 2>&1 &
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
xdotool mousemove $((X + 853)) $((Y + 109)) click 1

alive() { kill -0 "$APP_PID" 2>/dev/null; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$APP_PID/status"; }
# Asks the shim for its counts; prints "nanoseconds allocations resizes frees".
counts() {
  local before
  before=$(wc -l <"$WORK/allocs" 2>/dev/null || echo 0)
  kill -USR2 "$APP_PID"
  for _ in $(seq 50); do
    (($(wc -l <"$WORK/allocs") > before)) && break
    sleep 0.02
  done
  tail -n 1 "$WORK/allocs"
}

sleep "$WARMUP_SECONDS"
alive || { echo "the program ended during warm-up"; cat "$WORK/log"; exit 1; }
rss0=$(rss_kb)
read -r ns0 a0 r0 f0 < <(counts)
echo "audio: $audio; warm-up ${WARMUP_SECONDS} s; soak ${SOAK_SECONDS} s"
echo "start: VmRSS ${rss0} kB, ${a0} allocations so far"

elapsed=0
while ((elapsed < SOAK_SECONDS)); do
  step=$((SOAK_SECONDS - elapsed < REPORT_EVERY ? SOAK_SECONDS - elapsed : REPORT_EVERY))
  sleep "$step"
  elapsed=$((elapsed + step))
  alive || { echo "the program ended after ${elapsed} s"; cat "$WORK/log"; exit 1; }
  read -r ns a r f < <(counts)
  awk -v t="$elapsed" -v rss="$(rss_kb)" -v rss0="$rss0" -v a="$a" -v a0="$a0" -v ns="$ns" -v ns0="$ns0" \
    -v fps="$FRAMES_PER_SECOND" 'BEGIN {
    s = (ns - ns0) / 1e9
    printf "%5d s: VmRSS %d kB (%+d kB), %.1f allocations/s, %.2f per frame\n",
      t, rss, rss - rss0, (a - a0) / s, (a - a0) / s / fps }'
done

rss1=$(rss_kb)
read -r ns1 a1 r1 f1 < <(counts)
cpu=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
awk -v rss0="$rss0" -v rss1="$rss1" -v a0="$a0" -v a1="$a1" -v r0="$r0" -v r1="$r1" \
  -v f0="$f0" -v f1="$f1" \
  -v ns0="$ns0" -v ns1="$ns1" -v fps="$FRAMES_PER_SECOND" -v goal="$GOAL_KB" 'BEGIN {
  s = (ns1 - ns0) / 1e9
  printf "end:   VmRSS %d kB\n", rss1
  printf "memory growth %+d kB over %.0f s (goal: at most %d kB)\n", rss1 - rss0, s, goal
  printf "new blocks %d, resizes %d, frees %d\n", a1 - a0, r1 - r0, f1 - f0
  printf "%.1f allocations/s (new blocks), %.2f per frame at %d frames/s; %.2f resizes per frame\n",
    (a1 - a0) / s, (a1 - a0) / s / fps, fps, (r1 - r0) / s / fps
  printf "blocks allocated during the soak and not freed: %d\n", (a1 - a0) - (f1 - f0)
}'
echo "program CPU time: $((cpu / $(getconf CLK_TCK))) s"
if ((rss1 - rss0 > GOAL_KB)); then
  echo "FAIL: memory grew by more than ${GOAL_KB} kB"
  exit 1
fi
echo "PASS"
