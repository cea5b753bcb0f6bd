# Sourced by the scripts that run the real program: its own X server and,
# when PulseAudio is installed, its own sound server with a null sink, both
# kept in the folder WORK. `trap stop_headless EXIT` ends them at exit.

# start_xvfb WORK: sets XVFB_PID and exports DISPLAY; fails when Xvfb does not come up.
start_xvfb() {
  local work=$1
  # Xvfb picks a free display itself and writes its number once it is ready.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || return 1
  export DISPLAY=:$(head -n 1 "$work/display")
}

# start_pulse WORK: sets PULSE_PID and exports PULSE_SERVER; fails (with
# PULSE_SERVER unset) when there is no PulseAudio or it does not come up.
start_pulse() {
  local work=$1
  command -v pulseaudio >/dev/null || return 1
  export PULSE_RUNTIME_PATH=$work/pulse
  mkdir -p "$PULSE_RUNTIME_PATH"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-null-sink sink_name=test" \
    --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native" \
    >"$work/pulse.log" 2>&1 &
  PULSE_PID=$!
  export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
  for _ in $(seq 50); do [[ -S $PULSE_RUNTIME_PATH/native ]] && return 0; sleep 0.1; done
  unset PULSE_SERVER
  return 1
}

# stop_headless: ends the program (APP_PID), the sound and X servers, and
# removes the folder WORK.
stop_headless() {
  [[ -n ${APP_PID:-} ]] && kill "$APP_PID" 2>/dev/null || true
  [[ -n ${PULSE_PID:-} ]] && kill "$PULSE_PID" 2>/dev/null || true
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
  [[ -n ${WORK:-} ]] && rm -rf "$WORK"
}
