#!/usr/bin/env python3
"""Whole-program performance report: the real skyjump, unchanged, measured from outside.

Each run starts the game and, at the same time on a second private X server, a
minimal Qt window that repaints a 681 x 566 image every 50 ms (perf_min_window).
Measured per run:
  - start to logo: from starting the process until the logo window is mapped and
    until its title picture is on the screen (its pixels read back from the X server);
  - logo to main: between the mappings of the logo and the main window;
  - tick spread: with the runner running, every repaint of the main window reaches
    the X server as DAMAGE events; repaints arriving within 4 ms form one frame and
    the intervals between frames are the ticks as a person sees them. The same is
    measured for the minimal window, which shows what the method itself adds;
  - CPU time per second (the scheduler's count of each thread) and peak memory (VmHWM) of
    each process over the same window of time.
The report gives the median of the runs against the goals.

Usage: perf_report.py --app-dir DIR --min-window FILE [--seconds 60] [--runs 3]
"""

import argparse
import concurrent.futures
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import session  # noqa: E402
import xprobe  # noqa: E402

LOGO_SIZE = (642, 482)  # client area and its one-pixel border
MAIN_SIZE = (1024, 768)
START_CENTRE = (752 + 101, 78 + 31)
FRAME_GAP_S = 0.004
TICK_MS = 50

GOALS = {
    "start_to_logo_ms": ("logo on screen within 300 ms", lambda v, r: v <= 300),
    "logo_to_main_ms": ("logo to main 2000 +- 30 ms", lambda v, r: abs(v - 2000) <= 30),
    "tick_p99_error_ms": ("ticks within 50 +- 3 ms at the 99th percentile", lambda v, r: v <= 3),
    "cpu_ms_per_s": ("CPU at most 1.0 x the minimal window",
                     lambda v, r: v <= 1.0 * r["cpu_ms_per_s"]),
    "peak_memory_kb": ("peak memory at most 1.5 x the minimal window",
                       lambda v, r: v <= 1.5 * r["peak_memory_kb"]),
}


def thread_cpu_seconds(pid):
    """CPU seconds per thread name (threads of one name summed), from the
    scheduler's nanosecond count: utime and stime come in 10 ms ticks, too
    coarse for a program that needs about 10 ms a second."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                name = f.read().rsplit(")", 1)[0].split("(", 1)[1]
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                on_cpu_ns = int(f.read().split()[0])
        except OSError:
            continue  # the thread ended
        out[name] = out.get(name, 0) + on_cpu_ns / 1e9
    return out


def cpu_seconds(pid):
    return sum(thread_cpu_seconds(pid).values())


def peak_memory_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def percentile(values, p):
    ordered = sorted(values)
    k = (len(ordered) - 1) * p / 100
    lo = int(k)
    hi = min(lo + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def frames_of(events):
    """Each repaint as (arrival time, server time stamp): damage events closer than
    FRAME_GAP_S form one frame."""
    frames = []
    last = None
    for e in events:
        if e.kind != "damage":
            continue
        if last is None or e.at - last > FRAME_GAP_S:
            frames.append((e.at, e.server_ms))
        last = e.at
    return frames


def tick_figures(frames):
    intervals = [(b[0] - a[0]) * 1000 for a, b in zip(frames, frames[1:])]
    if not intervals:
        return {"frames": 0}
    errors = [abs(i - TICK_MS) for i in intervals]
    # The server's stamps are whole milliseconds but free of this script's own wake-up delays.
    server = [(b[1] - a[1]) & 0xFFFFFFFF for a, b in zip(frames, frames[1:])]
    return {
        "frames": len(frames),
        "tick_median_ms": statistics.median(intervals),
        "tick_p1_ms": percentile(intervals, 1),
        "tick_p99_ms": percentile(intervals, 99),
        "tick_max_ms": max(intervals),
        "tick_p99_error_ms": percentile(errors, 99),
        "tick_p99_error_server_ms": percentile([abs(i - TICK_MS) for i in server], 99),
    }


def wait_map(x, pid, size, timeout, proc):
    """(window, arrival time) of the first window of pid with the given size to be mapped."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for e in x.events(0.02):
            if e.kind == "map" and x.window_pid(e.window) == pid:
                geo = x.geometry(e.window)
                if geo and geo[2:4] == size:
                    return e.window, e.at, geo
        if proc.poll() is not None:
            raise RuntimeError(f"the program ended early with status {proc.returncode}")
    raise RuntimeError(f"no {size[0]} x {size[1]} window of pid {pid} within {timeout} s")


def wait_pixels(x, geo, reference, timeout):
    """Time at which a 64 x 64 patch at the window's centre first matches reference."""
    cx, cy = geo[0] + geo[2] // 2 - 32, geo[1] + geo[3] // 2 - 32
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = time.monotonic()
        patch = session.Image(64, 64, x.grab_rgb(cx, cy, 64, 64))
        if session.mean_difference(patch, reference, step=1) < 8:
            return now
        time.sleep(0.001)
    return None


def measure_running(x, desktop, pid, window, seconds):
    x.watch_damage(window)
    x.events(1.0)  # settle
    c0, t0, th0 = cpu_seconds(pid), time.monotonic(), thread_cpu_seconds(pid)
    events = x.events(seconds)
    c1, t1, th1 = cpu_seconds(pid), time.monotonic(), thread_cpu_seconds(pid)
    figures = tick_figures(frames_of(events))
    figures["cpu_ms_per_s"] = (c1 - c0) * 1000 / (t1 - t0)
    # Where the time goes: threads that existed at both ends, by name.
    threads = {name: (th1[name] - th0.get(name, 0)) * 1000 / (t1 - t0) for name in th1}
    figures["threads"] = dict(sorted(threads.items(), key=lambda kv: -kv[1]))
    figures["peak_memory_kb"] = peak_memory_kb(pid)
    return figures


def wait_resized(x, window, size, timeout):
    """Geometry of window once it has the given size (a window made full screen
    is mapped first and sized to the screen after)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        geo = x.geometry(window)
        if geo and geo[2:4] == size:
            return geo
        x.events(0.02)
    raise RuntimeError(f"the main window did not become {size[0]} x {size[1]} within {timeout} s")


def measure_game(app_dir, title, seconds, screen=None, full_screen=False):
    """The game on a private X server (of the given screen size), framed or with --fullscreen."""
    desktop_args = {"screen": screen} if screen else {}
    with session.Desktop(**desktop_args) as desktop:
        program = None
        with xprobe.wait_for_display(desktop.display) as x:
            x.watch_top_levels()
            folder = os.path.join(desktop.root, "app")
            os.makedirs(folder)
            for name in os.listdir(app_dir):
                path = os.path.join(app_dir, name)
                if os.path.isfile(path) and not name.endswith((".a", ".cmake")):
                    subprocess.run(["cp", path, folder], check=True)
            started = time.monotonic()
            arguments = ["--fullscreen"] if full_screen else []
            program = subprocess.Popen([os.path.join(folder, "skyjump"), *arguments], cwd=folder,
                                       env=desktop.env(QT_QPA_PLATFORM="xcb"),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL,
                                       preexec_fn=session._die_with_parent)
            try:
                _, logo_map, logo_geo = wait_map(x, program.pid, LOGO_SIZE, 10, program)
                logo_shown = wait_pixels(x, logo_geo, title, 2)
                if full_screen:
                    # The first window after the logo is the main window, sized to the screen.
                    main, main_map = None, None
                    while main is None:
                        for e in x.events(0.02):
                            if e.kind == "map" and x.window_pid(e.window) == program.pid:
                                main, main_map = e.window, e.at
                                break
                        if program.poll() is not None:
                            raise RuntimeError("the program ended early")
                    main_geo = wait_resized(x, main, desktop.screen, 10)
                else:
                    main, main_map, main_geo = wait_map(x, program.pid, MAIN_SIZE, 10, program)
                figures = {
                    "start_to_logo_map_ms": (logo_map - started) * 1000,
                    "start_to_logo_ms": ((logo_shown or float("nan")) - started) * 1000,
                    "logo_to_main_ms": (main_map - logo_map) * 1000,
                }
                time.sleep(0.5)
                start = START_CENTRE
                if full_screen:
                    # The client area scaled into the middle of the screen.
                    factor = min(main_geo[2] / MAIN_SIZE[0], main_geo[3] / MAIN_SIZE[1])
                    left = (main_geo[2] - round(MAIN_SIZE[0] * factor)) // 2
                    top = (main_geo[3] - round(MAIN_SIZE[1] * factor)) // 2
                    start = (left + int((START_CENTRE[0] + 0.5) * factor),
                             top + int((START_CENTRE[1] + 0.5) * factor))
                desktop.xdotool("mousemove", main_geo[0] + start[0],
                                main_geo[1] + start[1], "click", 1)
                figures.update(measure_running(x, desktop, program.pid, main, seconds))
            finally:
                program.terminate()
                program.wait()
        return figures


def measure_reference(min_window, seconds):
    with session.Desktop() as desktop:
        with xprobe.wait_for_display(desktop.display) as x:
            x.watch_top_levels()
            proc = subprocess.Popen([min_window], env=desktop.env(QT_QPA_PLATFORM="xcb"),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, preexec_fn=session._die_with_parent)
            try:
                window, _, _ = wait_map(x, proc.pid, MAIN_SIZE, 10, proc)
                time.sleep(0.5)
                return measure_running(x, desktop, proc.pid, window, seconds)
            finally:
                proc.terminate()
                proc.wait()


def fmt(value):
    return f"{value:10.1f}" if isinstance(value, float) else f"{value:10}"


def print_busiest_threads(*labelled):
    """Each run's busiest threads, for (label, figures) pairs."""
    for label, figures in labelled:
        busiest = ", ".join(f"{name} {ms:.1f}" for name, ms in
                            list(figures["threads"].items())[:6] if ms > 0)
        print(f"       CPU ms/s by thread, {label}: {busiest}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app-dir", required=True)
    parser.add_argument("--min-window", required=True)
    parser.add_argument("--pictures", default=os.path.join(HERE, "..", "assets", "pictures"))
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--full-screen", action="store_true",
                        help="instead: the game full screen against the game framed, both on "
                             "1920 x 1080 screens at the same time")
    args = parser.parse_args()

    title = session.load_picture(os.path.join(args.pictures, "title.jpg"))
    # The patch at the logo's centre, as wait_pixels reads it (client area inside a 1-pixel border).
    title_patch = title.crop(LOGO_SIZE[0] // 2 - 32 - 1, LOGO_SIZE[1] // 2 - 32 - 1, 64, 64)

    if args.full_screen:
        return full_screen_report(args, title_patch)

    runs = []
    with concurrent.futures.ProcessPoolExecutor(2) as pool:
        for run in range(args.runs):
            game = pool.submit(measure_game, args.app_dir, title_patch, args.seconds)
            ref = pool.submit(measure_reference, args.min_window, args.seconds)
            runs.append((game.result(), ref.result()))
            g, r = runs[-1]
            print(f"run {run + 1}: start to logo {g['start_to_logo_ms']:.0f} ms, logo to main "
                  f"{g['logo_to_main_ms']:.1f} ms, tick p99 error {g['tick_p99_error_ms']:.2f} ms, "
                  f"by server time {g['tick_p99_error_server_ms']} ms "
                  f"(minimal window {r['tick_p99_error_ms']:.2f}, {r['tick_p99_error_server_ms']}), CPU {g['cpu_ms_per_s']:.1f} ms/s "
                  f"(minimal {r['cpu_ms_per_s']:.1f}), peak memory {g['peak_memory_kb']} kB "
                  f"(minimal {r['peak_memory_kb']})", flush=True)
            print_busiest_threads(("game", g), ("minimal", r))

    keys = [k for k in runs[0][0] if k != "threads"]
    print(f"\nMedians of {args.runs} runs, {args.seconds:.0f} s of running each\n")
    print(f"{'figure':26} {'game':>10} {'minimal':>10}")
    median_game = {k: statistics.median(g[k] for g, _ in runs) for k in keys}
    median_ref = {k: statistics.median(r[k] for _, r in runs) for k in runs[0][1]
                  if k != "threads"}
    for k in keys:
        ref = fmt(median_ref[k]) if k in median_ref else f"{'':10}"
        print(f"{k:26} {fmt(median_game[k])} {ref}")
    print(f"\n{'goal':52} {'result':>8}")
    failed = 0
    for key, (text, ok) in GOALS.items():
        passed = ok(median_game[key], median_ref)
        failed += not passed
        print(f"{text:52} {'met' if passed else 'MISSED':>8}")
    return 1 if failed else 0


FULL_SCREEN = (1920, 1080)
FULL_SCREEN_GOALS = {
    "cpu_ms_per_s": ("CPU full screen at most 2 x framed", 2.0),
    "peak_memory_kb": ("peak memory full screen at most 1.3 x framed", 1.3),
}


def full_screen_report(args, title_patch):
    """The game full screen at 1920 x 1080 against the game framed on a screen of the same
    size, both running at the same time in each run."""
    runs = []
    with concurrent.futures.ProcessPoolExecutor(2) as pool:
        for run in range(args.runs):
            full = pool.submit(measure_game, args.app_dir, title_patch, args.seconds, FULL_SCREEN,
                               True)
            framed = pool.submit(measure_game, args.app_dir, title_patch, args.seconds,
                                 FULL_SCREEN, False)
            runs.append((full.result(), framed.result()))
            f, w = runs[-1]
            print(f"run {run + 1}: full screen CPU {f['cpu_ms_per_s']:.1f} ms/s, peak memory "
                  f"{f['peak_memory_kb']} kB, tick p99 error {f['tick_p99_error_ms']:.2f} ms; "
                  f"framed CPU {w['cpu_ms_per_s']:.1f} ms/s, peak memory {w['peak_memory_kb']} kB, "
                  f"tick p99 error {w['tick_p99_error_ms']:.2f} ms", flush=True)
            print_busiest_threads(("full screen", f), ("framed", w))
    keys = [k for k in runs[0][0] if k != "threads"]
    median_full = {k: statistics.median(f[k] for f, _ in runs) for k in keys}
    median_framed = {k: statistics.median(w[k] for _, w in runs) for k in keys}
    print(f"\nMedians of {args.runs} runs, {args.seconds:.0f} s of running each\n")
    print(f"{'figure':26} {'full':>10} {'framed':>10}")
    for k in keys:
        print(f"{k:26} {fmt(median_full[k])} {fmt(median_framed[k])}")
    print(f"\n{'goal':52} {'ratio':>8} {'result':>8}")
    failed = 0
    for key, (text, most) in FULL_SCREEN_GOALS.items():
        ratio = median_full[key] / median_framed[key]
        failed += ratio > most
        print(f"{text:52} {ratio:8.2f} {'met' if ratio <= most else 'MISSED':>8}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
