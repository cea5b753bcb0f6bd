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
sys.path.insert(0, str(ROOT / "tests" / "web"))
from cdp import Browser, StaticServer  # noqa: E402

# START, in the main form's pixels (1024 x 768).
START = (752 + 101, 78 + 31)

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


def settle(browser, most_seconds=15.0, window=0.5):
    """Waits until the browser's own start-up work is over (its CPU under a
    tenth of one core), so the page's figures are the page's alone."""
    deadline = time.monotonic() + most_seconds
    while time.monotonic() < deadline:
        if cpu_over(browser, window) < window * 1000 / 10:
            return


def open_page(url):
    browser = Browser()
    page = browser.new_page(browser.new_context(), 1280, 800)
    settle(browser)
    page.navigate(url)
    return browser, page


def main():
    game_server = StaticServer(ROOT / "build-web")
    reference_server = StaticServer(ROOT / "bench" / "web")
    try:
        browser, page = open_page(reference_server.url("minimal.html"))
        time.sleep(2)
        minimal = cpu_over(browser, SECONDS)
        browser.close()

        browser, page = open_page(game_server.url("index.html"))
        page.wait_for("typeof Module != 'undefined' && Module.sky && Module.sky.firstPresent", 60)
        start = page.eval("Module.sky.firstPresent")
        page.wait_for("document.querySelectorAll('.sky-window:not([hidden]) canvas').length == 1 && "
                      "document.querySelector('.sky-window:not([hidden]) canvas').width > 900", 60)
        time.sleep(1)
        page.eval("Module.sky.ticks = []; (function(){ const taken = Module.sky.tickTaken;"
                  " Module.sky.tickTaken = function(id){ Module.sky.ticks.push(performance.now());"
                  " taken(id); }; })()")
        rect = page.eval("(function(){ const r = document.querySelector('.sky-window:not([hidden])"
                         " canvas').getBoundingClientRect(); return [r.left, r.top, r.width]; })()")
        scale = rect[2] / 1024
        page.mouse(rect[0] + START[0] * scale, rect[1] + START[1] * scale)
        time.sleep(2)
        game = cpu_over(browser, SECONDS)
        ticks = page.eval("Module.sky.ticks")
        browser.close()
    finally:
        game_server.stop()
        reference_server.stop()

    gaps = sorted(later - earlier for earlier, later in zip(ticks, ticks[1:]))
    print(f"start: the logo's first picture {start:.0f} ms after navigation")
    if gaps:
        print(f"ticks handled: {len(ticks)}, median gap {gaps[len(gaps) // 2]:.1f} ms, "
              f"95th percentile {gaps[int(len(gaps) * 0.95)]:.1f} ms (all timers together)")
    print(f"Chromium's CPU over {SECONDS:.0f} s: game {game:.0f} ms, minimal page {minimal:.0f} ms, "
          f"ratio {game / max(minimal, 1):.2f}")


if __name__ == "__main__":
    main()
