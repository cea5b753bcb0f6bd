#!/usr/bin/env python3
"""The Windows program under Wine on screens scaled to 100, 125 and 150 %.

Runs the built skyjump.exe on a private 2560 x 1600 Xvfb with Wine's
LogPixels at 96, 120 and 144: the program says in its manifest that it draws
itself at each monitor's DPI, so its windows must grow with the scale, not
stay at their 96-DPI size with the text grown in them. At each scale the
logo's and the main window's client areas are measured, then the answer
panel (after START and 정답보기), the stage editor and the system's message
box over it (a save on a full disk) are opened and kept as screenshots, and
the answer's blue letters are checked to lie inside their box, as many as
the scale's area says. The screenshots are kept in the
artifacts folder for a person to look at, failing or not.

Usage: e2e_wine_high_dpi.py [--app-dir build-win64/app] [--artifacts DIR]
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))

import ci_skip  # noqa: E402
import e2e_program  # noqa: E402
import e2e_wine  # noqa: E402
import session  # noqa: E402
import wine_session  # noqa: E402
from e2e_program import (ANSWER_BOX_INSIDE, ANSWER_TEXT, BLUE, EDITED_STAGE,  # noqa: E402
                         EDITOR_CLIENT, EDITOR_SAVE, LOGO_BORDER, LOGO_CLIENT, MAIN_CLIENT, SHOW_ANSWER,
                         STAGE_BOX_3, START, STAGES, centre, count_near, stage_file_bytes)

ROOT = e2e_wine.ROOT
BUILD_DIR = e2e_wine.BUILD_DIR
# Large enough for the main window at 150 %, 1536 x 1152 and its caption.
SCREEN = (2560, 1600)
# Wine's LogPixels, and the scale Windows' display settings call it.
SCALES = [(96, 1.0), (120, 1.25), (144, 1.5)]
# The answer's letters at 96 DPI, counted once, are the measure for the others.
BASE_DPI = 96
# Blue letters scale with the area; antialiasing and hinting make it inexact.
AREA_TOLERANCE = 0.25
# The outermost columns of the answer's box: blue there means cut-off letters.
EDGE_COLUMNS = 3


def scaled(value, factor):
    """A length at a scale, rounded as the toolkit rounds it."""
    return int(value * factor + 0.5)


def scaled_rect(rect, factor):
    left, top, width, height = rect
    return (scaled(left, factor), scaled(top, factor),
            scaled(left + width, factor) - scaled(left, factor),
            scaled(top + height, factor) - scaled(top, factor))


def scaled_size(size, factor):
    return scaled(size[0], factor), scaled(size[1], factor)


class HighDpiScenario:
    """The logo, the main window, the answer panel and the editor at one scale."""

    def __init__(self, desktop, program, checks, dpi, factor, blue_at_base):
        self.d = desktop
        self.p = program
        self.c = checks
        self.dpi = dpi
        self.f = factor
        self.blue_at_base = blue_at_base
        self.blue = None  # the answer's blue letters counted here
        self.sizes = {}

    def keep(self, name, image):
        image.save_png(os.path.join(self.c.artifacts, f"{name}-{self.dpi}dpi.png"))

    def visible(self):
        return [(w, self.d.geometry(w)) for w in
                self.d.windows("--onlyvisible", "--pid", self.p.proc.pid)]

    def click(self, origin, point, button=1):
        x, y = scaled(point[0], self.f), scaled(point[1], self.f)
        self.d.xdotool("mousemove", origin[0] + x, origin[1] + y, "click", button)

    def logo(self):
        client = scaled_size(LOGO_CLIENT, self.f)
        outer = (client[0] + 2 * LOGO_BORDER, client[1] + 2 * LOGO_BORDER)
        found = session.wait_for(lambda: [g for _, g in self.visible() if g[2:4] == outer], 20)
        seen = [g[2:4] for _, g in self.visible()]
        self.c.require(bool(found), f"{self.dpi} DPI: the logo's client area is "
                       f"{client[0]} x {client[1]}",
                       f"a {outer[0]} x {outer[1]} window, one-pixel border included",
                       f"windows {seen} (exit status {self.p.proc.poll()})",
                       {f"{self.dpi}-no-logo": self.d.screenshot})
        self.sizes["logo"] = found[0][2:4]
        time.sleep(0.4)
        self.keep("logo", self.d.screenshot().crop(*found[0]))

    def main_window(self):
        client = scaled_size(MAIN_CLIENT, self.f)
        found = session.wait_for(lambda: self.d.windows("--onlyvisible", "--name",
                                                        f"^{e2e_wine.PROGRAM_TITLE}$"), 25)
        self.c.require(bool(found), f"{self.dpi} DPI: the main window comes after the logo",
                       "a window so captioned", "none", {f"{self.dpi}-no-main": self.d.screenshot})
        outer = self.d.geometry(found[0])
        inside = e2e_wine.client_of(outer, client)
        self.c.require(inside is not None, f"{self.dpi} DPI: the main window's client area is "
                       f"{client[0]} x {client[1]}", f"a frame around {client[0]} x {client[1]}",
                       f"a window of {outer[2]} x {outer[3]}",
                       {f"{self.dpi}-main-size": self.d.screenshot})
        self.sizes["main"] = client
        self.main = inside
        time.sleep(0.5)
        self.keep("main", self.d.screenshot().crop(*outer))

    def answer_panel(self):
        self.click(self.main, centre(START))
        time.sleep(1.5)
        self.click(self.main, centre(SHOW_ANSWER))
        time.sleep(1.0)
        shot = self.d.screenshot().crop(*self.main)
        self.keep("answer-panel", shot)
        box = shot.crop(*scaled_rect(ANSWER_BOX_INSIDE, self.f))
        self.blue = count_near(box, BLUE, 60)
        self.c.expect(self.blue >= 40, f"{self.dpi} DPI: the answer is written in blue",
                      "blue text pixels in the answer's box", f"{self.blue}",
                      {f"{self.dpi}-answer": shot})
        # The label is wider than the white box: letters cut off by it
        # would reach its edges.
        label = scaled_rect(ANSWER_TEXT, self.f)
        edges = [shot.crop(label[0], label[1], EDGE_COLUMNS, label[3]),
                 shot.crop(label[0] + label[2] - EDGE_COLUMNS, label[1], EDGE_COLUMNS, label[3])]
        at_edges = sum(count_near(edge, BLUE, 60) for edge in edges)
        self.c.expect(at_edges == 0, f"{self.dpi} DPI: the answer's letters fit their label",
                      "no blue at the label's left and right edges", f"{at_edges} blue pixels",
                      {f"{self.dpi}-answer-edges": shot})
        if self.blue_at_base:
            ratio = self.blue / self.blue_at_base
            wanted = self.f * self.f
            self.c.expect(abs(ratio - wanted) <= AREA_TOLERANCE * wanted,
                          f"{self.dpi} DPI: the answer's letters grow with the scale",
                          f"{wanted:.2f} x the blue pixels at {BASE_DPI} DPI",
                          f"{ratio:.2f} x ({self.blue} against {self.blue_at_base})",
                          {f"{self.dpi}-answer-scale": shot})
        # A click away from the answer closes the panel.
        self.click(self.main, (500, 300))
        time.sleep(0.6)

    def editor(self):
        client = scaled_size(EDITOR_CLIENT, self.f)
        self.click(self.main, centre(STAGE_BOX_3), button=3)
        caption = f"{e2e_wine.PROGRAM_TITLE} {EDITED_STAGE + 1}번 데이타 설정창"
        found = session.wait_for(lambda: self.d.windows("--onlyvisible", "--name",
                                                        f"^{caption}$"), 5)
        self.c.require(bool(found), f"{self.dpi} DPI: a right press on 3 opens the stage editor",
                       f"a window captioned {caption}", "none",
                       {f"{self.dpi}-no-editor": self.d.screenshot})
        outer = self.d.geometry(found[0])
        inside = e2e_wine.client_of(outer, client)
        self.c.expect(inside is not None, f"{self.dpi} DPI: the editor's client area is "
                      f"{client[0]} x {client[1]}", f"a frame around {client[0]} x {client[1]}",
                      f"a window of {outer[2]} x {outer[3]}",
                      {f"{self.dpi}-editor-size": self.d.screenshot})
        self.sizes["editor"] = client if inside else outer[2:4]
        time.sleep(0.5)
        self.keep("editor", self.d.screenshot().crop(*outer))
        if inside:
            self.message(inside, caption)

    def message(self, editor, caption):
        """The system's message box over the editor: a save on a full disk."""
        if not self.p.fill_disk():
            ci_skip.skip_unless_ci(self.c, "the message box on a full disk",
                                   "no disk of its own could be mounted")
            return
        before = set(self.d.windows("--onlyvisible", "--name", f"^{e2e_wine.PROGRAM_TITLE}$"))
        self.click(editor, centre(EDITOR_SAVE))
        boxes = session.wait_for(lambda: set(self.d.windows(
            "--onlyvisible", "--name", f"^{e2e_wine.PROGRAM_TITLE}$")) - before, 5)
        self.p.free_disk()
        self.c.expect(bool(boxes), f"{self.dpi} DPI: a save on a full disk shows a message",
                      f"a new window captioned {e2e_wine.PROGRAM_TITLE}", "none",
                      {f"{self.dpi}-no-message": self.d.screenshot})
        if not boxes:
            return
        time.sleep(0.5)
        box = self.d.geometry(sorted(boxes)[0])
        self.sizes["message"] = box[2:4]
        self.keep("message", self.d.screenshot().crop(*box))
        # OK is the box's default button.
        self.d.xdotool("key", "Return")
        session.wait_for(lambda: not set(self.d.windows(
            "--onlyvisible", "--name", f"^{e2e_wine.PROGRAM_TITLE}$")) - before, 5)

    def run(self):
        self.p.start()
        self.logo()
        self.main_window()
        self.answer_panel()
        self.editor()
        print(f"{self.dpi} DPI: " + ", ".join(f"{name} {w} x {h}"
                                               for name, (w, h) in self.sizes.items()),
              flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app-dir", default=os.path.join(BUILD_DIR, "app"))
    parser.add_argument("--artifacts", default=os.path.join(BUILD_DIR, "e2e-high-dpi-artifacts"))
    # The end-to-end test's prefix, made without the host's fonts.
    parser.add_argument("--prefix", default=os.path.join(BUILD_DIR, "wine-prefix-own-fonts"))
    parser.add_argument("--locales-dir", default=os.path.join(BUILD_DIR, "locales"))
    args = parser.parse_args()

    exe = os.path.join(args.app_dir, "skyjump.exe")
    if not os.path.isfile(exe):
        print(f"no {exe}: nothing to test", file=sys.stderr)
        return 1
    session.require_desktop_tools()
    checks = e2e_program.begin(args.artifacts)
    blue_at_base = None
    for dpi, factor in SCALES:
        print(f"== under Wine at {dpi} DPI ({factor * 100:.0f} %)", flush=True)
        with session.Desktop(SCREEN) as desktop, \
                wine_session.WineSession(desktop, args.prefix, args.locales_dir, "default",
                                         host_fonts=False, dpi=dpi) as wine:
            program = e2e_wine.WineProgram(wine, args.app_dir, desktop.root,
                                           e2e_wine.APP_FOLDERS["default"])
            with open(program.stage_file, "wb") as f:
                f.write(stage_file_bytes(STAGES))
            scenario = HighDpiScenario(desktop, program, checks, dpi, factor, blue_at_base)
            e2e_program.play(checks, program, scenario.run, wine.stop_server, program.release,
                             heading=f"{dpi} DPI")
            if dpi == BASE_DPI:
                blue_at_base = scenario.blue
    return e2e_program.summary(checks)


if __name__ == "__main__":
    sys.exit(main())
