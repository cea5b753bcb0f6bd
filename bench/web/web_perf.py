#!/usr/bin/env python3
"""The page's speed goals, measured in headless Chromium on this machine.

Serves build-web/ and bench/web/ on 127.0.0.1 and reports:
  - start: from navigation to the logo's first picture on the canvas;
  - the tick: the intervals at which the program handles its field timer;
  - CPU: Chromium's CPU time (all its processes) while the game runs,
    against a minimal page that puts a 681 x 566 buffer on a canvas at
    20 fps, in the same run.
Usage: web_perf.py [SECONDS]   (run with /usr/bin/python3: python3-websocket)
"""
import os
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e" / "web"))
from cdp import Browser, free_port, serve  # noqa: E402

SECONDS = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
TICKS = 1000 / os.sysconf("SC_CLK_TCK")


def cpu_ms(profile):
    """CPU time so far of every process whose command line names profile."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            cmd = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes()
            if profile.encode() not in cmd:
                continue
            fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) * TICKS
        except OSError:
            continue
    return total


def cpu_over(browser, seconds):
    start = cpu_ms(browser.profile)
    time.sleep(seconds)
    return cpu_ms(browser.profile) - start


def main():
    page = serve(ROOT / "build-web")
    reference = serve(ROOT / "bench" / "web")

    with Browser(width=1280, height=800) as b:
        b.navigate(f"{reference.url}/minimal.html")
        time.sleep(2)
        minimal = cpu_over(b, SECONDS)

    with Browser(width=1280, height=800) as b:
        b.navigate(f"{page.url}/index.html")
        b.wait_for("Module.sky && Module.sky.firstPresent", timeout=30)
        start = b.eval("Module.sky.firstPresent")
        b.wait_for("document.title && document.querySelectorAll('.sky-window:not([hidden])').length == 1 && "
                   "document.querySelector('.sky-window:not([hidden])').dataset.caption != ''", timeout=30)
        time.sleep(6)  # past the logo
        b.eval("Module.sky.ticks = []; (function(){ const taken = Module.sky.tickTaken;"
               " Module.sky.tickTaken = function(id){ Module.sky.ticks.push(performance.now()); taken(id); }; })()")
        b.click_form(915, 105)  # START
        time.sleep(2)
        game = cpu_over(b, SECONDS)
        ticks = b.eval("Module.sky.ticks")

    gaps = sorted(b - a for a, b in zip(ticks, ticks[1:]))
    print(f"start: logo on the canvas {start:.0f} ms after navigation")
    if gaps:
        print(f"ticks handled: {len(ticks)}, median gap {gaps[len(gaps) // 2]:.1f} ms, "
              f"95th percentile {gaps[int(len(gaps) * 0.95)]:.1f} ms (all timers together)")
    print(f"CPU over {SECONDS:.0f} s: game {game:.0f} ms, minimal page {minimal:.0f} ms, "
          f"ratio {game / max(minimal, 1):.2f}")


if __name__ == "__main__":
    main()
