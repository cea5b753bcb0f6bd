#!/usr/bin/env python3
"""End-to-end test of one round full screen, as a presenter plays it.

Starts the built skyjump with --fullscreen on a private 1920 x 1080 Xvfb (and a
PulseAudio null sink) and plays a round with real pointer and key input at the
scaled places: START and the jump by the presenter's keys until an apple is
caught, the hint panel, the answer and score panels, the stage editor opened
and closed, and END. Screenshots of the running game, the hint panel and the
answer panel are kept in the artifacts folder.

With --wm the round runs under that window manager, which must keep the editor
in front of the full-screen window.

Usage: e2e_full_screen.py --app-dir DIR --pictures DIR --artifacts DIR [--wm NAME]
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_program  # noqa: E402
import e2e_window_manager  # noqa: E402
import session  # noqa: E402
from e2e_program import (BLUE, END, FIELD, GROUND_BAND, MAIN_CLIENT, PICTURE_TOLERANCE,  # noqa: E402
                         RED, SCORE_TEXT, SHOW_ANSWER, SHOW_SCORE, STAGE_BOX_3, START, STAGES,
                         centre, stage_file_bytes)
from session import count_near, differing_pixels, load_picture, mean_difference  # noqa: E402

SCREEN = (1920, 1080)
# 1024 x 768 scaled by 1080 / 768 = 1.40625 is 1440 x 1080, centred.
FACTOR = SCREEN[1] / MAIN_CLIENT[1]
PICTURE = ((SCREEN[0] - 1440) // 2, 0, 1440, 1080)
LOGO_SIZE = (642, 482)
EDITOR_SIZE = (517, 413)
EDITOR_SAVE = (256, 360, 121, 33)
HINT_PANEL = (78, 92, 642, 482)  # at its place in the client area, border included
ANSWER_BOX_INSIDE = (340 + 1, 484 + 1, 305, 63)
FRAME_SLACK = 48
ATTEMPTS = 12  # runs until an apple is caught; each catches one with fair odds


def to_screen(point):
    """The screen pixel showing a client pixel's centre."""
    x, y = point
    return (PICTURE[0] + int((x + 0.5) * FACTOR), PICTURE[1] + int((y + 0.5) * FACTOR))


class FullScreenRound:
    def __init__(self, desktop, program, pictures, checks, artifacts, framed):
        self.framed = framed  # a window manager frames the editor
        self.d = desktop
        self.p = program
        self.pictures = pictures
        self.c = checks
        self.artifacts = artifacts

    def picture(self, name):
        return load_picture(os.path.join(self.pictures, name))

    def click(self, point, button=1):
        x, y = to_screen(point)
        self.d.xdotool("mousemove", x, y, "click", button)

    def key(self, name):
        self.d.xdotool("key", name)

    def client(self, shot):
        """The picture on the screen, scaled back to client pixels by ImageMagick."""
        crop = shot.crop(*PICTURE)
        header = f"P6\n{crop.width} {crop.height}\n255\n".encode()
        out = subprocess.run([session._imagemagick("convert"), "ppm:-", "-resize",
                              f"{MAIN_CLIENT[0]}x{MAIN_CLIENT[1]}!", "-depth", "8", "ppm:-"],
                             input=header + crop.rgb, check=True, stdout=subprocess.PIPE).stdout
        return session.Image.from_ppm(out)

    def keep(self, name, shot):
        path = os.path.join(self.artifacts, f"{name}.png")
        shot.save_png(path)
        print(f"     screenshot {path}", flush=True)

    def field_band(self, client):
        top, bottom = GROUND_BAND
        return client.crop(FIELD[0], FIELD[1] + top, FIELD[2], bottom - top)

    def hint_shown(self, client):
        x, y, w, h = HINT_PANEL
        return mean_difference(client.crop(x + 20, y + 20, w - 40, h - 40),
                               self.clean.crop(x + 20, y + 20, w - 40, h - 40)) > 25

    # ------------------------------------------------------------ steps

    def opens_full_screen(self):
        pid = self.p.start(["--fullscreen"])
        sizes = set()
        main = None
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and not main:
            for window in self.d.windows("--onlyvisible", "--pid", pid):
                try:
                    geometry = self.d.geometry(window)
                except RuntimeError:
                    continue
                sizes.add(geometry[2:4])
                if geometry == (0, 0, *SCREEN):
                    main = window
            time.sleep(0.05)
        self.c.expect(LOGO_SIZE in sizes, "with --fullscreen the logo is still a window",
                      f"a {LOGO_SIZE[0]} x {LOGO_SIZE[1]} window", f"sizes seen {sorted(sizes)}")
        self.c.require(main is not None, "the main window opens full screen",
                       f"a window at 0,0 of {SCREEN[0]} x {SCREEN[1]}",
                       f"sizes seen {sorted(sizes)} (log {self.p.log()!r})",
                       {"no-full-screen": self.d.screenshot})
        time.sleep(0.5)
        shot = self.d.screenshot()
        black = all(shot.pixel(x, y) == (0, 0, 0)
                    for x, y in ((0, 0), (PICTURE[0] - 1, 540), (PICTURE[0] + PICTURE[2], 540),
                                 (SCREEN[0] - 1, SCREEN[1] - 1)))
        self.c.expect(black, "the bands beside the picture are black", "black pixels",
                      "other colours", {"bands": shot})
        client = self.client(shot)
        background = self.picture("bg_main.jpg")
        rect = (746, 0, 278, 768)
        diff = mean_difference(client.crop(*rect), background.crop(*rect))
        self.c.expect(diff <= PICTURE_TOLERANCE, "the picture is the client area scaled",
                      f"mean difference to bg_main.jpg <= {PICTURE_TOLERANCE}", f"{diff:.1f}",
                      {"scaled": shot}, measured=True)
        self.clean = client
        # Clicks in the bands do nothing: START's row, left of the picture.
        self.d.xdotool("mousemove", PICTURE[0] // 2, to_screen(centre(START))[1], "click", 1)
        time.sleep(0.5)
        after = self.client(self.d.screenshot())
        rows = differing_pixels(self.field_band(after), self.field_band(self.clean))
        self.c.expect(max(rows) < 10, "a click in a band takes no effect", "no runner",
                      f"a row with {max(rows)} changed pixels")

    def run_until_a_catch(self):
        caught = False
        for attempt in range(ATTEMPTS):
            self.key("space")  # START, from every phase but a run
            time.sleep(0.3 + 0.23 * attempt % 1.2)
            if attempt == 0:
                first = self.d.screenshot()
                time.sleep(0.3)
                second = self.d.screenshot()
                a, b = self.client(first), self.client(second)
                moved = differing_pixels(self.field_band(a), self.field_band(b))
                self.c.expect(max(moved) >= 10, "Space starts the run: the runner moves",
                              "two screenshots 0.3 s apart differ in the ground band",
                              f"at most {max(moved)} changed pixels in a row", {"run": first})
                self.keep("running", first)
            self.key("Right")  # the jump
            time.sleep(1.6)
            shot = self.d.screenshot()
            if self.hint_shown(self.client(shot)):
                caught = True
                self.keep("hint-panel", shot)
                break
        self.c.require(caught, "a jump catches an apple and the hint panel opens",
                       f"the hint panel within {ATTEMPTS} runs", "no hint panel",
                       {"no-hint": self.d.screenshot})
        self.key("Next")  # Page Down closes the hint panel
        time.sleep(0.6)
        closed = not self.hint_shown(self.client(self.d.screenshot()))
        self.c.expect(closed, "Page Down closes the hint panel", "the play field again",
                      "the hint panel still shown", {"hint-after-key": self.d.screenshot})

    def answer_and_score(self):
        self.click(centre(SHOW_ANSWER))
        time.sleep(0.8)
        shot = self.d.screenshot()
        client = self.client(shot)
        blue = count_near(client.crop(*ANSWER_BOX_INSIDE), BLUE, 70)
        self.c.expect(blue >= 40, "정답보기: the answer panel shows the answer in blue",
                      "blue text pixels in the answer label", f"{blue}", {"answer": shot})
        self.keep("answer-panel", shot)
        self.key("space")  # START lies under the panel: nothing happens
        time.sleep(0.4)
        still = count_near(self.client(self.d.screenshot()).crop(*ANSWER_BOX_INSIDE), BLUE, 70)
        self.c.expect(still >= 40, "a key does nothing while the answer panel covers START",
                      "the answer panel still shown", f"{still} blue pixels")
        self.click((500, 300))
        time.sleep(0.6)
        self.click(centre(SHOW_SCORE))
        time.sleep(0.8)
        shot = self.d.screenshot()
        panel = self.client(shot).crop(2, 2, 1022, 766)
        red = count_near(panel.crop(*SCORE_TEXT), RED, 60)
        self.c.expect(red >= 100, "점수보기: the score panel shows the score in red",
                      "red digits", f"{red} red pixels", {"score": shot})
        self.click((500, 300))
        time.sleep(0.6)

    def editor(self):
        self.click(centre(STAGE_BOX_3), button=3)
        caption = "^새싹 점프 3번 데이타 설정창$"
        found = session.wait_for(lambda: self.d.windows("--onlyvisible", "--name", caption), 5)
        self.c.require(bool(found), "a right press on 3 opens the stage editor over full screen",
                       "the editor window", "none", {"no-editor": self.d.screenshot})
        # The client area's place on the screen, inside a frame too.
        ex, ey, ew, eh = e2e_window_manager.settled_client_geometry(self.d, found[0])
        want = ((SCREEN[0] - EDITOR_SIZE[0]) // 2, (SCREEN[1] - EDITOR_SIZE[1]) // 2)
        # A frame moves the client area by the title bar's height at most.
        slack = FRAME_SLACK if self.framed else 0
        self.c.expect((ew, eh) == EDITOR_SIZE and abs(ex - want[0]) <= slack
                      and abs(ey - want[1]) <= slack,
                      "the editor keeps its size, centred on the screen",
                      f"{EDITOR_SIZE} at {want} (+- {slack})", f"{(ew, eh)} at {(ex, ey)}")
        time.sleep(0.4)
        shot = self.d.screenshot()
        # In front: its save button's grey face, not the game's picture, at its place.
        sx, sy = ex + centre(EDITOR_SAVE)[0], ey + centre(EDITOR_SAVE)[1]
        r, g, b = shot.pixel(sx - 40, sy)
        self.c.expect(abs(r - g) < 16 and abs(g - b) < 16, "the editor is in front",
                      "the grey of its button", f"{(r, g, b)}", {"editor": shot})
        self.keep("editor", shot)
        # A click on the disabled full-screen window leaves the editor in front.
        self.click(centre(START))
        time.sleep(0.6)
        r, g, b = self.d.screenshot().pixel(sx - 40, sy)
        self.c.expect(abs(r - g) < 16 and abs(g - b) < 16,
                      "the editor stays in front when the main window is clicked",
                      "the grey of its button", f"{(r, g, b)}", {"editor-behind": self.d.screenshot})
        self.key("space")  # the disabled main window takes no key
        time.sleep(0.6)
        rows = differing_pixels(self.field_band(self.client(self.d.screenshot())),
                                self.field_band(self.client(shot)))
        self.c.expect(max(rows) < 10, "the main window takes no key while the editor is open",
                      "the play field unchanged", f"a row with {max(rows)} changed pixels")
        self.d.xdotool("mousemove", sx, sy, "click", 1)
        gone = session.wait_for(lambda: not self.d.windows("--onlyvisible", "--name", caption), 5)
        self.c.expect(gone, "저장하기 closes the editor", "the editor gone", "still open",
                      {"editor-open": self.d.screenshot})

    def end(self):
        # The main window takes keys again. The round was finished by the
        # score panel: the first Space chooses the next stage, the second starts it.
        self.key("space")
        time.sleep(0.4)
        self.key("space")
        time.sleep(0.8)
        a = self.client(self.d.screenshot())
        time.sleep(0.3)
        b = self.client(self.d.screenshot())
        moved = differing_pixels(self.field_band(a), self.field_band(b))
        self.c.expect(max(moved) >= 10, "after the editor, Space goes to the next stage and starts it",
                      "the runner moving", f"at most {max(moved)} changed pixels in a row")
        self.click(centre(END))
        try:
            status = self.p.proc.wait(3)
        except subprocess.TimeoutExpired:
            status = None
        self.c.expect(status == 0, "END ends the program", "exit status 0 within 3 s",
                      "still running" if status is None else f"exit status {status}")

    def run(self):
        self.opens_full_screen()
        self.run_until_a_catch()
        self.answer_and_score()
        self.editor()
        self.end()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app-dir", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--wm", choices=sorted(e2e_window_manager.WINDOW_MANAGERS))
    args = parser.parse_args()
    checks = e2e_program.begin(args.artifacts)
    with session.Desktop(screen=SCREEN) as desktop:
        wm = None
        if args.wm:
            wm = e2e_window_manager.WindowManager(desktop, args.wm,
                                                  os.path.join(args.artifacts, "wm.log"))
            if not wm.wait_ready():
                print(f"FAIL - {args.wm} did not start; see {args.artifacts}/wm.log")
                return 1
        program = e2e_program.Program(desktop, args.app_dir, desktop.root)
        with open(program.stage_file, "wb") as f:
            f.write(stage_file_bytes(STAGES))
        scenario = FullScreenRound(desktop, program, args.pictures, checks, args.artifacts,
                                   framed=wm is not None)
        e2e_program.play(checks, program, scenario.run, *([wm.stop] if wm else []))
    return e2e_program.summary(checks)


if __name__ == "__main__":
    sys.exit(main())
