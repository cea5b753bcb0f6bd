#!/usr/bin/env bash
# The real program under its own Xvfb (and, when PulseAudio is installed, a
# private null sink, so the sounds really go through the media backend) with
# one file of its folder damaged: it starts, plays a round, shows the answer
# and the score, saves stage 2 from the editor without changing any other
# stage line, and ends by END with status 0.
# Usage: real_program_damaged.sh APP_DIR STAGE_FILE CASE
# CASE: all_good, tune_missing, tune_garbage, effect_garbage, fonts_missing,
#       stage_garbage, stage_folder
set -euo pipefail
APP_DIR=$1
STAGE_SOURCE=$2
CASE=$3

WORK=$(mktemp -d)
source "$(dirname "$0")/../headless.sh"
trap stop_headless EXIT
fail() {
  echo "FAIL ($CASE): $*"
  [[ -f $WORK/log ]] && cat "$WORK/log"
  exit 1
}

mkdir "$WORK/app"
cp "$APP_DIR"/skyjump "$APP_DIR"/*.wav "$APP_DIR"/*.WAV "$APP_DIR"/bg.mp3 "$APP_DIR"/*.ttf \
  "$APP_DIR"/*.TTF "$WORK/app/"
cp "$STAGE_SOURCE" "$WORK/app/FF.wpx"
chmod u+w "$WORK/app/FF.wpx"
garbage() { head -c 65536 /dev/urandom >"$1"; }
case $CASE in
  all_good) ;;
  tune_missing) rm "$WORK/app/bg.mp3" ;;
  tune_garbage) garbage "$WORK/app/bg.mp3" ;;
  effect_garbage) for f in box.wav applous.WAV jump.wav next.wav oop.wav; do garbage "$WORK/app/$f"; done ;;
  fonts_missing) rm "$WORK/app/h2gtre.ttf" "$WORK/app/HMFMPYUN.TTF" ;;
  stage_garbage) garbage "$WORK/app/FF.wpx" ;;
  stage_folder) rm "$WORK/app/FF.wpx" && mkdir "$WORK/app/FF.wpx" ;;
  *) fail "unknown case" ;;
esac

# The first ten stage lines in hex, cut as the program cuts them (CR, CR LF).
stage_lines() {
  perl -0777 -ne 'my @l = split /\r\n?/, $_, -1; for my $i (0..9) { print unpack("H*", $l[$i] // ""), "\n" }' "$1"
}
stage_before=""
[[ -f $WORK/app/FF.wpx ]] && stage_before=$(stage_lines "$WORK/app/FF.wpx")

start_xvfb "$WORK" || fail "Xvfb did not start"
start_pulse "$WORK" || true  # the program also runs without a sound server

"$WORK/app/skyjump" >"$WORK/log" 2>&1 &
APP_PID=$!
alive() { kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $1"; }

find_window() {  # NAME SECONDS
  local win=""
  for _ in $(seq $(($2 * 10))); do
    win=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [[ -n $win ]] && break
    sleep 0.1
  done
  echo "$win"
}
MAIN=$(find_window '^새싹 점프$' 20)
[[ -n $MAIN ]] || fail "the main window did not appear"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
MX=$X MY=$Y
click() {  # X Y [BUTTON] in the main window's client area
  xdotool mousemove $((MX + $1)) $((MY + $2)) click "${3:-1}"
  sleep 0.3
}

click 853 109 && alive "START"
sleep 0.5
click 851 183 && alive "jump"
sleep 2 # the flight ends within 30 ticks
alive "the flight"
click 150 150 && alive "closing the hint panel"   # the hint panel if a word was caught
click 851 293 && alive "정답보기"
click 20 20 && alive "closing the answer panel"
click 847 427 && alive "점수보기"
click 20 20 && alive "closing the score panel"

# The editor on stage 2, saved as it is.
click 181 667 3
EDITOR=$(find_window '2번 데이타 설정창' 5)
[[ -n $EDITOR ]] || fail "the editor did not open"
eval "$(xdotool getwindowgeometry --shell "$EDITOR")"
xdotool mousemove $((X + 316)) $((Y + 376)) click 1
sleep 1
alive "saving"
if [[ -n $(xdotool search --name '2번 데이타 설정창' 2>/dev/null || true) ]]; then
  # Refused: a folder in place of the file, or a line with bytes code page 949
  # has no character for. The editor stays open with a message, nothing changes.
  [[ $CASE == stage_folder || $CASE == stage_garbage ]] || fail "the editor stayed open after saving"
  if [[ -f $WORK/app/FF.wpx ]]; then
    [[ $(stage_lines "$WORK/app/FF.wpx") == "$stage_before" ]] || fail "a refused save changed the file"
  else
    [[ -d $WORK/app/FF.wpx ]] || fail "the folder in place of the stage file was replaced"
  fi
  alive "a refused save"
  echo "PASS ($CASE, save refused)"
  exit 0
fi
stage_after=$(stage_lines "$WORK/app/FF.wpx")
# Every line but stage 2's (line 2) is the same, byte for byte.
if [[ -n $stage_before ]]; then
  diff <(echo "$stage_before" | sed 2d) <(echo "$stage_after" | sed 2d) ||
    fail "a stage line that was not edited changed"
fi
alive "closing the editor"

# END ends the program at once with status 0.
click 847 545 || true
for _ in $(seq 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$APP_PID" 2>/dev/null; then fail "END did not end the program"; fi
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "PASS ($CASE)"
