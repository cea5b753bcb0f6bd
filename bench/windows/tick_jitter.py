#!/usr/bin/env python3
"""How evenly a Windows program's 50 ms tick arrives under Wine.

Builds bench/windows (a minimal window ticking with SetTimer, or with
timeSetEvent posting to the window, every tick or only when the last one has
been handled), runs each mode for some seconds on a
private Xvfb under Wine, and prints per mode the mean interval between ticks,
its standard deviation, and the 95th percentile and maximum of
|interval - 50 ms|. A short run first warms up Wine (a prefix's first run
ticks unevenly).

Tick logs of other programs (a game build with SKYJUMP_TICK_LOG_FILE, see
bench/windows/tick_log.h) are summarised the same way with --log. --game-log
FILE plays the game itself (build-win64/app/skyjump.exe, built to log its
ticks to FILE): START, SECONDS of running, END, and summarises FILE.

Usage: bench/windows/tick_jitter.py [--seconds N] [--rounds N] [--locale default|korean]
       bench/windows/tick_jitter.py --log FILE [FILE...]
       bench/windows/tick_jitter.py --game-log FILE [--seconds N] [--locale ...]
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import session  # noqa: E402
import wine_session  # noqa: E402

TICK_MS = 50.0
WARM_UP_SECONDS = 3
MODES = ("settimer", "precise", "coalesced")
BUILD_DIR = os.path.join(ROOT, "build-win64")


def read_log(path):
    with open(path) as f:
        return [int(line) for line in f if line.strip()]


def summary(micros):
    """Mean and standard deviation of the intervals, p95 and max of |interval - 50| (ms)."""
    intervals = [(b - a) / 1000.0 for a, b in zip(micros, micros[1:])]
    if not intervals:
        return None
    mean = sum(intervals) / len(intervals)
    stdev = math.sqrt(sum((i - mean) ** 2 for i in intervals) / len(intervals))
    deviations = sorted(abs(i - TICK_MS) for i in intervals)
    p95 = deviations[min(len(deviations) - 1, math.ceil(0.95 * len(deviations)) - 1)]
    return {"ticks": len(micros), "mean": mean, "stdev": stdev, "p95": p95,
            "max": deviations[-1]}


def print_table(rows):
    print(f"{'run':<28} {'ticks':>6} {'mean ms':>8} {'stdev ms':>9} {'p95 |d| ms':>11} "
          f"{'max |d| ms':>11}")
    for name, s in rows:
        if s is None:
            print(f"{name:<28} {'no ticks':>6}")
            continue
        print(f"{name:<28} {s['ticks']:>6} {s['mean']:>8.2f} {s['stdev']:>9.2f} {s['p95']:>11.2f} "
              f"{s['max']:>11.2f}")


def build_bench():
    out = os.path.join(BUILD_DIR, "bench-windows")
    subprocess.run(["cmake", "-S", os.path.join(ROOT, "bench", "windows"), "-B", out, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release",
                    f"-DCMAKE_TOOLCHAIN_FILE={ROOT}/cmake/x86_64-w64-mingw32.cmake"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", out], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(out, "tick_jitter.exe")


def run_mode(wine, exe, mode, seconds, work):
    log = os.path.join(work, f"{mode}-{seconds}.txt")
    proc = wine.start(exe, [mode, str(seconds), wine_session.windows_path(log)], cwd=work)
    status = proc.wait(seconds + 60)
    if status != 0:
        raise RuntimeError(f"tick_jitter.exe {mode} exited with {status}")
    return read_log(log)


def run_game(args):
    """The game under Wine: logo, main window, START, some seconds of ticks, END."""
    import e2e_program
    import e2e_wine
    with session.Desktop() as desktop, \
            wine_session.WineSession(desktop, os.path.join(BUILD_DIR, "wine-prefix"),
                                     os.path.join(BUILD_DIR, "locales"), args.locale) as wine, \
            tempfile.TemporaryDirectory(prefix="skyjump-ticks-") as artifacts:
        program = e2e_wine.WineProgram(wine, os.path.join(BUILD_DIR, "app"), desktop.root,
                                       e2e_wine.APP_FOLDERS[args.locale])
        checks = e2e_program.Checks(artifacts)
        game = e2e_wine.WineScenario(desktop, program, os.path.join(ROOT, "assets", "pictures"),
                                     checks)
        try:
            game.logo_then_main()
            game.main_window()
            game.click(game.main, e2e_program.centre(e2e_program.START))
            time.sleep(args.seconds)
            game.end()
        finally:
            program.stop()
            wine.stop_server()
            program.release()
        if checks.failures:
            raise RuntimeError(f"the game did not play through: {checks.failures}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=int, default=20, help="length of each run")
    parser.add_argument("--locale", choices=sorted(wine_session.LOCALES), default="default")
    parser.add_argument("--rounds", type=int, default=1, help="runs of each mode, interleaved")
    parser.add_argument("--log", nargs="+", help="only summarise these tick logs")
    parser.add_argument("--game-log", help="play the game, which logs its ticks to this file")
    args = parser.parse_args()

    if args.log:
        print_table([(os.path.basename(p), summary(read_log(p))) for p in args.log])
        return 0

    if args.game_log:
        if os.path.exists(args.game_log):
            os.remove(args.game_log)
        run_game(args)
        print(f"the game's tick under Wine, Xvfb, locale {args.locale}")
        print_table([(f"game {args.seconds} s", summary(read_log(args.game_log)))])
        return 0

    exe = build_bench()
    rows = []
    with session.Desktop() as desktop, \
            wine_session.WineSession(desktop, os.path.join(BUILD_DIR, "wine-prefix"),
                                     os.path.join(BUILD_DIR, "locales"), args.locale) as wine, \
            tempfile.TemporaryDirectory(prefix="skyjump-ticks-") as work:
        run_mode(wine, exe, "settimer", WARM_UP_SECONDS, work)
        for round_number in range(1, args.rounds + 1):
            for mode in MODES:
                ticks = run_mode(wine, exe, mode, args.seconds, work)
                rows.append((f"{mode} {args.seconds} s #{round_number}", summary(ticks)))
    load = os.getloadavg()[0]
    print(f"tick every {TICK_MS:.0f} ms under Wine, Xvfb, locale {args.locale}; "
          f"load average {load:.1f} on {os.cpu_count()} cores")
    print_table(rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
