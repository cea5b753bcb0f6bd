#!/usr/bin/env bash
# Builds the 64-bit Windows tree (build-win64/) and runs its tests under Wine
# twice: with Wine's default code page 1252 and with the Korean code page 949,
# so a test that passes only with one of them shows. Then, when no arguments
# were given, the end-to-end test under Wine on a private Xvfb, in both
# locales (tests/e2e/e2e_wine.py): the game, build-win64/app/skyjump.exe,
# which must exist (SKYJUMP_WINE_E2E=mechanics runs the harness's own
# mechanics on the timer benchmark's window instead). The lessons a teacher makes
# (tests/e2e/e2e_wine_lessons.py): spreadsheets of both Excel kinds opened
# from the command line, a refused ";", a row pasted through the clipboard,
# the main window's menu and the file dialogs; and the game at 96, 120 and 144
# DPI (tests/e2e/e2e_wine_high_dpi.py), its windows grown by the scale, with
# screenshots in build-win64/e2e-high-dpi-artifacts/. Then the installer
# (tests/e2e/e2e_wine_installer.py): installed silently and through its
# pages, the installed game started, upgraded and uninstalled, in a prefix of
# its own. Needs no display and no terminal, runs as root, and leaves no Wine
# process behind. Failing screenshots go to build-win64/e2e-artifacts/ and
# build-win64/e2e-lessons-artifacts/, the installer's pages to
# build-win64/installer-artifacts/.
# Extra arguments go to ctest (for example -R data), and skip the end-to-end test.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=build-win64

# Debian puts no wine64 on the PATH; its wineserver script would make the
# server exit at once (-p0), so the server binary is called directly.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64

timings=()
# timed LABEL COMMAND...: runs the command and notes how long it took.
timed() {
  local label=$1 start=$SECONDS
  shift
  "$@"
  timings+=("$(printf '%-34s %4d s' "$label" $((SECONDS - start)))")
}

timed "build (x86_64)" bash scripts/build-windows.sh --with-wine win64

# One prefix per build tree, kept between runs: creating one takes about 13 s.
export WINEPREFIX=$ROOT/$BUILD_DIR/wine-prefix
export WINEDEBUG=-all
# Without Mono and Gecko: the tests need neither, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

stop_wineserver() {
  "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
  "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
}
trap stop_wineserver EXIT
# A server left running by an interrupted run would keep its old settings.
stop_wineserver

make_prefix() {
  rm -rf "$WINEPREFIX"
  "$WINE" wineboot --init </dev/null >/dev/null 2>&1
  # Without a window manager every process exit would stall 2 s on managed windows.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    </dev/null >/dev/null 2>&1
  "$WINESERVER" -w </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.skyjump-ready"
}
if [[ ! -f $WINEPREFIX/.skyjump-ready ]]; then
  timed "Wine prefix (first run only)" make_prefix
fi

# Wine takes the Windows code page from the locale's name, but names files on
# Linux in the locale's character set: a locale glibc lacks means ASCII, and no
# Korean file name could be made. So the Korean locale is built here, into the
# build tree (LOCPATH), leaving the system's locales alone.
LOCALES_DIR=$ROOT/$BUILD_DIR/locales
make_korean_locale() {
  mkdir -p "$LOCALES_DIR"
  localedef -i ko_KR -f UTF-8 "$LOCALES_DIR/ko_KR.UTF-8"
}
if [[ ! -d $LOCALES_DIR/ko_KR.UTF-8 ]]; then
  timed "Korean locale (first run only)" make_korean_locale
fi

# ctest_under_wine ARGS...: ctest over the build tree with ARGS, once. Now and
# then Wine fails to start a test's process at all (status 1, no output, in
# about 0.02 s): only a test that failed that way runs once more, by name. Any
# other failure, or a second one, fails.
ctest_under_wine() {
  local junit status=0
  junit=$(mktemp --suffix=.xml)
  ctest --test-dir "$BUILD_DIR" --no-tests=error --output-on-failure --timeout 300 \
    --output-junit "$junit" "$@" </dev/null || status=$?
  if ((status == 0)); then
    rm -f "$junit"
    return 0
  fi
  local verdicts
  if ! verdicts=$(python3 "$ROOT/scripts/wine_unstarted.py" "$junit"); then
    rm -f "$junit"
    return 1
  fi
  rm -f "$junit"
  local verdict name unstarted=() others=0
  while IFS=$'\t' read -r verdict name; do
    case $verdict in
      unstarted) unstarted+=("$name") ;;
      ?*) others=1 ;;
    esac
  done <<<"$verdicts"
  # ctest failed, yet no test did: something else went wrong (no tests, a bad argument).
  ((others == 0 && ${#unstarted[@]} > 0)) || return 1
  status=0
  for name in "${unstarted[@]}"; do
    echo "retrying $name: Wine did not start it"
    ctest --test-dir "$BUILD_DIR" --no-tests=error --output-on-failure --timeout 300 \
      -R "^$(sed 's/[][\\.*^$+?(){}|]/\\&/g' <<<"$name")\$" </dev/null || status=1
  done
  return "$status"
}

# run_pass NAME CODE_PAGE LOCALE: the whole suite with Wine in one locale.
run_pass() {
  local name=$1 code_page=$2 locale=$3
  local env_args=(env -u LANG -u LANGUAGE -u LC_CTYPE -u LC_MESSAGES LC_ALL="$locale"
    LOCPATH="$LOCALES_DIR")
  # Wine decides the code page per locale at start-up: a server from the other
  # pass must not linger.
  stop_wineserver
  local start=$SECONDS
  # One persistent server and a booted session before ctest: otherwise every
  # test starts Wine from cold, and Wine's services inherit ctest's pipes and
  # keep it waiting for them to close.
  "${env_args[@]}" "$WINESERVER" -p </dev/null >/dev/null 2>&1
  "${env_args[@]}" "$WINE" wineboot </dev/null >/dev/null 2>&1
  timings+=("$(printf '%-34s %4d s' "Wine start ($name)" $((SECONDS - start)))")
  echo "== tests under Wine, code page $code_page"
  start=$SECONDS
  local status=0
  (
    unset LANG LANGUAGE LC_CTYPE LC_MESSAGES
    export LC_ALL=$locale LOCPATH=$LOCALES_DIR SKYJUMP_EXPECTED_CODE_PAGE=$code_page
    ctest_under_wine -j"$(nproc)" "${ctest_args[@]}"
  ) || status=$?
  timings+=("$(printf '%-34s %4d s' "ctest ($name)" $((SECONDS - start)))")
  ((status == 0)) || failed+=("$name")
}

ctest_args=("$@")
failed=()
# Both passes run even when the first fails: which code page fails tells much.
run_pass "code page 1252" 1252 C.UTF-8
run_pass "code page 949" 949 ko_KR.UTF-8

stop_wineserver

# run_e2e: the program on a private desktop under Wine, in both locales.
# SKYJUMP_WINE_E2E=mechanics runs only the harness's own mechanics, on the
# timer benchmark's window; otherwise the game must be there.
run_e2e() {
  source "$ROOT/scripts/install-missing.sh"
  install_missing python3 imagemagick xvfb xdotool x11-utils pulseaudio pulseaudio-utils xclip
  case ${SKYJUMP_WINE_E2E:-game} in
    mechanics)
      echo "== end-to-end under Wine: the harness on the timer benchmark's window (asked for)"
      cmake -S bench/windows -B "$BUILD_DIR/bench-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/x86_64-w64-mingw32.cmake" >/dev/null
      cmake --build "$BUILD_DIR/bench-windows" >/dev/null
      python3 tests/e2e/e2e_wine.py --mechanics </dev/null || failed+=("end-to-end (mechanics)")
      return
      ;;
    game) ;;
    *)
      echo "test-windows: SKYJUMP_WINE_E2E is \"$SKYJUMP_WINE_E2E\": game or mechanics" >&2
      failed+=("end-to-end")
      return
      ;;
  esac
  if [[ ! -f $BUILD_DIR/app/skyjump.exe ]]; then
    echo "test-windows: no $BUILD_DIR/app/skyjump.exe, so no game to test end to end" \
      "(SKYJUMP_WINE_E2E=mechanics tests the harness alone)" >&2
    failed+=("end-to-end (no skyjump.exe)")
    return
  fi
  echo "== end-to-end under Wine"
  python3 tests/e2e/e2e_wine.py </dev/null || failed+=("end-to-end")
  echo "== lessons end to end under Wine"
  python3 tests/e2e/e2e_wine_lessons.py </dev/null || failed+=("lessons end-to-end")
  echo "== the game on scaled screens under Wine"
  python3 tests/e2e/e2e_wine_high_dpi.py </dev/null || failed+=("scaled screens end-to-end")
}
# run_forms: the tests of real Windows forms, which skip without windows:
# Wine makes windows only on an X server, so they run again on a private one,
# where they must not skip.
# The screen holds a form of the main window's size at 150 % (1536 x 1152 and
# its frame), which the tests of scaled screens open.
FORMS_SCREEN=2560x1600x24
run_forms() {
  source "$ROOT/scripts/install-missing.sh"
  install_missing xvfb x11-utils
  local display_file xvfb display=""
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$FORMS_SCREEN" -nolisten tcp 3>"$display_file" </dev/null \
    >/dev/null 2>&1 &
  xvfb=$!
  # The server writes its number once it listens; it is up when a client is answered.
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)) && kill -0 "$xvfb" 2>/dev/null; do
    if [[ -s $display_file ]] && DISPLAY=":$(<"$display_file")" xdpyinfo >/dev/null 2>&1; then
      display=":$(<"$display_file")"
      break
    fi
    sleep 0.1
  done
  rm -f "$display_file"
  if [[ -z $display ]]; then
    echo "test-windows: the forms' X server (Xvfb) did not answer within 10 s" >&2
    kill "$xvfb" 2>/dev/null || true
    failed+=("forms (no X server)")
    return
  fi
  echo "== Windows forms under Wine on $display"
  stop_wineserver
  local status=0
  DISPLAY=$display "$WINESERVER" -p </dev/null >/dev/null 2>&1
  DISPLAY=$display "$WINE" wineboot </dev/null >/dev/null 2>&1
  # SKYJUMP_REQUIRE_WINDOWS: here a form that cannot open fails instead of skipping.
  (
    export DISPLAY=$display SKYJUMP_REQUIRE_WINDOWS=1
    ctest_under_wine -R "^Win32Forms\\."
  ) || status=$?
  stop_wineserver
  kill "$xvfb" 2>/dev/null || true
  ((status == 0)) || failed+=("forms")
}
# run_installer: the installer and the installed game on a private desktop under Wine.
run_installer() {
  source "$ROOT/scripts/install-missing.sh"
  install_missing python3 imagemagick xvfb xdotool x11-utils pulseaudio pulseaudio-utils
  if [[ ! -f $BUILD_DIR/Skyjump-setup-x64.exe ]]; then
    echo "no $BUILD_DIR/Skyjump-setup-x64.exe: no installer to test"
    failed+=("installer")
    return
  fi
  echo "== the installer under Wine"
  python3 tests/e2e/e2e_wine_installer.py </dev/null || failed+=("installer")
}
if ((${#ctest_args[@]} == 0)); then
  timed "Windows forms on an X server" run_forms
  timed "end-to-end under Wine" run_e2e
  timed "installer under Wine" run_installer
fi

echo "== times"
printf '%s\n' "${timings[@]}"
if ((${#failed[@]})); then
  echo "test-windows: tests failed with ${failed[*]}" >&2
  exit 1
fi
