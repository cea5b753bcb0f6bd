#!/usr/bin/env python3
"""End-to-end test of the program a person runs.

Starts the built skyjump on a private Xvfb with a private PulseAudio null sink,
from a copy of its application folder with a stage file of our own, and plays it
with real pointer and keyboard input: the logo, the main window, a run and a jump,
the answer and score panels, the stage editor with Korean text saved to the stage
file, and END. Each check prints what it expected and what it saw; failing
screenshots are kept in the artifacts folder named in the message.

Usage: e2e_program.py --app-dir DIR --pictures DIR --artifacts DIR
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402
import xprobe  # noqa: E402
from session import count_near, differing_pixels, load_picture, mean_difference  # noqa: E402

# Layout of the windows, in pixels of their client areas.
LOGO_CLIENT = (640, 480)
LOGO_BORDER = 1
MAIN_CLIENT = (1024, 768)
EDITOR_CLIENT = (517, 413)
FIELD = (58, 56, 681, 566)
START = (752, 78, 203, 63)
JUMP = (750, 152, 203, 63)
SHOW_ANSWER = (750, 262, 203, 63)
SHOW_SCORE = (746, 396, 203, 63)
END = (746, 514, 203, 63)
STAGE_BOX_3 = (242, 636, 59, 63)
EDITOR_WORD0 = (36 + 14, 54 + 20, 187, 29)
EDITOR_SAVE = (256, 360, 121, 33)

# The runner's rows in the field while it runs on the ground, and the lowest
# row an apple can reach: anything that changes below it is the runner.
GROUND_BAND = (378, 548)
BELOW_APPLES = 142

# Panels: border width and the rectangles of their labels in the panel's inner area.
ANSWER_BORDER = 1
SCORE_BORDER = 2
ANSWER_TEXT = (316, 484, 353, 63)
ANSWER_BOX_INSIDE = (340, 484, 305, 63)  # inside the blue-edged white box
HINT_WORDS = [(x, y, 273, 51) for x, y in [(40, 100), (356, 100), (664, 100), (40, 376),
                                           (664, 376), (40, 640), (356, 640), (664, 640)]]
SCORE_TEXT = (328, 320, 669, 129)
BLUE = (0, 0, 255)
GREEN = (0, 128, 0)
RED = (192, 0, 0)

# How closely a JPEG on screen must match ImageMagick's decoding of it.
PICTURE_TOLERANCE = 8.0
LOGO_MS = 2000
# A busy machine only makes the main window late, never early: the test holds
# the two seconds as a least time, with a little for reading the events, and
# a late main window only to a hang guard. bench/perf_run.sh measures closely.
LOGO_MS_EARLY = 100
LOGO_MS_HANG = 15000

STAGES = [
    "사과;빨간색;과일;나무;백설공주;달콤해요;가을;껍질;씨앗;",
    "토끼;긴 귀;깡충깡충;당근;하얀 털;거북이;달나라;빨간 눈;풀밭;",
    "여름;바다;수박;매미;선풍기;장마;방학;아이스크림;땀;",
    "연필;지우개;필통;공책;글씨;나무;깎아요;받아쓰기;심;",
    "소방관;불;소방차;사이렌;물;헬멧;119;사다리;구조;",
    "눈사람;겨울;눈;당근 코;단추;장갑;목도리;녹아요;하얀색;",
    "코끼리;긴 코;큰 귀;회색;상아;동물원;아프리카;무거워요;땅콩;",
    "바나나;노란색;원숭이;껍질;길쭉해요;송이;달콤해요;미끄러워요;과일;",
    "선생님;학교;교실;칠판;숙제;분필;수업;가르쳐요;출석부;",
    "무지개;일곱 색깔;비 온 뒤;하늘;빨주노초;햇빛;구름;반원;다리;",
]
# Typed into the first word box of stage 3: syllables outside KS X 1001 (똠, 힣)
# need the extended code page 949 table.
TYPED_WORD = "똠얌꿍 힣"
EDITED_STAGE = 2


def cp949(text):
    """Text in code page 949 by glibc iconv, whose CP949 is the Microsoft table."""
    return subprocess.run([session.tool("iconv"), "-f", "UTF-8", "-t", "CP949"],
                          input=text.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout


def stage_file_bytes(stages):
    return cp949("".join(line + "\r\n" for line in stages))


def with_word(stage_bytes, stage, word):
    """The stage file's bytes with hint word 1 of a stage replaced, as a save writes them."""
    lines = stage_bytes.decode("cp949").split("\r\n")
    fields = lines[stage].split(";")
    fields[1] = word
    lines[stage] = ";".join(fields)
    return "\r\n".join(lines[:10]).encode("cp949") + b"\r\n"


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def inner(rect, border):
    x, y, w, h = rect
    return x + border, y + border, w, h


class Abort(Exception):
    """A failure after which the rest of the scenario means nothing."""


class Checks:
    def __init__(self, artifacts):
        self.artifacts = artifacts
        self.failures = []
        self.passed = 0

    def expect(self, ok, what, expected, seen, shots=None, measured=False):
        """Records one check; a measured value is printed on success as well."""
        if ok:
            self.passed += 1
            print(f"ok   - {what}" + (f": {seen}" if measured else ""), flush=True)
            return True
        saved = []
        for name, image in (shots or {}).items():
            path = os.path.join(self.artifacts, f"{len(self.failures) + 1:02d}-{name}.png")
            try:
                if callable(image):  # a screenshot taken only now that it is needed
                    image = image()
                image.save_png(path)
                saved.append(path)
            except Exception as error:  # keep reporting even if a picture cannot be written
                saved.append(f"(could not save {name}: {error})")
        message = f"FAIL - {what}\n       expected: {expected}\n       seen:     {seen}"
        if saved:
            message += f"\n       screenshots in {self.artifacts}: " + ", ".join(
                os.path.basename(p) for p in saved)
        print(message, flush=True)
        self.failures.append(what)
        return False

    def require(self, ok, what, expected, seen, shots=None, measured=False):
        if not self.expect(ok, what, expected, seen, shots, measured):
            raise Abort(what)


def begin(artifacts):
    """The checks of one test run. A test runner's SIGTERM ends the run
    through the clean-ups of play(); the artifacts folder starts empty."""
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda number, _frame: sys.exit(128 + number))
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    return Checks(artifacts)


def play(checks, program, scenario, *then, heading=None):
    """Runs scenario(); whatever happens, stops the program, then calls each
    of `then` (the window manager's stop and the like), and keeps the
    program's output beside the screenshots if a check failed."""
    try:
        scenario()
    except Abort:
        pass
    finally:
        log = program.log()
        program.stop()
        for stop in then:
            stop()
        if checks.failures and log:
            with open(os.path.join(checks.artifacts, "program.log"), "a") as f:
                f.write(f"--- {heading}\n{log}\n" if heading else log)


def summary(checks):
    """Prints the count of checks; the exit status of the run."""
    print(f"{checks.passed} checks passed, {len(checks.failures)} failed")
    if checks.failures:
        print(f"screenshots and the program's output: {checks.artifacts}")
        return 1
    return 0


class Program:
    """The program started from a copy of its application folder."""

    def __init__(self, desktop, app_dir, work):
        self.desktop = desktop
        self.folder = os.path.join(work, "app folder")  # a blank in the path, as users have
        os.makedirs(self.folder)
        for name in os.listdir(app_dir):
            path = os.path.join(app_dir, name)
            # The application folder holds the program and its files; build leftovers stay.
            if os.path.isfile(path) and not name.endswith((".a", ".cmake")) \
                    and name != "CTestTestfile.cmake":
                shutil.copy2(path, self.folder)
        self.stage_file = os.path.join(self.folder, "FF.wpx")
        self.log_path = os.path.join(work, "program.log")
        self.proc = None

    def start(self, arguments=()):
        env = self.desktop.env(QT_QPA_PLATFORM="xcb")
        self.proc = subprocess.Popen([os.path.join(self.folder, "skyjump"), *arguments],
                                     cwd=self.folder,
                                     env=env, stdin=subprocess.DEVNULL,
                                     stdout=open(self.log_path, "wb"), stderr=subprocess.STDOUT,
                                     preexec_fn=session._die_with_parent)
        return self.proc.pid

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""


class Scenario:
    def __init__(self, desktop, program, pictures, checks):
        self.d = desktop
        self.p = program
        self.pictures = pictures
        self.c = checks
        self.main = None  # (x, y) of the main window's client area on the screen
        self.clean_field = None

    def picture(self, name):
        return load_picture(os.path.join(self.pictures, name))

    def click(self, origin, point, button=1):
        self.d.xdotool("mousemove", origin[0] + point[0], origin[1] + point[1], "click", button)

    def field(self, shot):
        return shot.crop(self.main[0] + FIELD[0], self.main[1] + FIELD[1], FIELD[2], FIELD[3])

    def band(self, field_image):
        top, bottom = GROUND_BAND
        return field_image.crop(0, top, field_image.width, bottom - top)

    def tune_streams(self):
        # The tune alone is sent as 32-bit float samples: the effect player
        # takes only 8- and 16-bit waves, and its default beep is 16-bit.
        import json  # only here: this check alone reads the server's JSON listing
        out = subprocess.run([session.tool("pactl"), "--format=json", "list", "sink-inputs"],
                             env=self.d.env(), check=True, stdout=subprocess.PIPE,
                             text=True).stdout
        return [s for s in json.loads(out or "[]")
                if s.get("properties", {}).get("application.process.id") == str(self.p.proc.pid)
                and s.get("sample_specification", "").startswith("float32")]

    def wait_for(self, condition, timeout, step=0.1):
        return session.wait_for(condition, timeout, step)

    # ------------------------------------------------------------ steps

    # How long the logo may take to appear, and what counts as the main window.
    LOGO_WAIT_S = 15
    MAIN_WINDOW = "a 1024 x 768 window of the program"

    def is_main_window(self, geometry):
        return geometry[2:4] == MAIN_CLIENT

    def started_to_logo(self, ms):
        """Time from starting the program to its logo on the screen; only a
        program that starts another first reports it."""

    def logo_then_main(self):
        with xprobe.wait_for_display(self.d.display) as x:
            x.watch_top_levels()
            started = time.monotonic()
            pid = self.p.start()
            logo = main = logo_gone = None
            deadline = time.monotonic() + self.LOGO_WAIT_S
            while time.monotonic() < deadline and not (main and logo_gone):
                for event in x.events(0.1):
                    if event.kind == "map" and x.window_pid(event.window) == pid:
                        geo = x.geometry(event.window)
                        if not geo:
                            continue
                        if geo[2:4] == (LOGO_CLIENT[0] + 2 * LOGO_BORDER,
                                        LOGO_CLIENT[1] + 2 * LOGO_BORDER) and not logo:
                            logo = (event.window, event.at)
                            self.check_logo(event.window)
                        elif self.is_main_window(geo) and not main:
                            main = (event.window, event.at)
                    elif event.kind in ("unmap", "destroy") and logo and event.window == logo[0]:
                        logo_gone = logo_gone or event.at
                if self.p.proc.poll() is not None:
                    break
        self.c.require(logo is not None, "the logo window appears",
                       f"a 642 x 482 window of the program mapped within {self.LOGO_WAIT_S} s",
                       f"none (exit status {self.p.proc.poll()}; log: {self.p.log()!r})",
                       {"no-logo": self.d.screenshot})
        self.c.require(main is not None, "the main window appears after the logo",
                       self.MAIN_WINDOW, "none", {"no-main": self.d.screenshot})
        self.started_to_logo((logo[1] - started) * 1000)
        interval = (main[1] - logo[1]) * 1000
        self.c.expect(LOGO_MS - LOGO_MS_EARLY <= interval <= LOGO_MS_HANG,
                      "the main window opens two seconds after the logo, not sooner",
                      f"at least {LOGO_MS - LOGO_MS_EARLY} ms (and under {LOGO_MS_HANG})",
                      f"{interval:.0f} ms", measured=True)
        self.c.expect(logo_gone is not None and logo_gone - main[1] < 1.0,
                      "the logo window goes when the main window comes",
                      "logo unmapped within 1 s of the main window",
                      "still mapped" if logo_gone is None
                      else f"{(logo_gone - main[1]) * 1000:.0f} ms later")

    def check_logo(self, window):
        time.sleep(0.4)  # mapped; let it paint
        x, y, w, h = self.d.geometry(window)
        sw, sh = session.SCREEN_WIDTH, session.SCREEN_HEIGHT
        self.c.expect((x, y) == ((sw - w) // 2, (sh - h) // 2), "the logo window is centred",
                      f"at {(sw - w) // 2},{(sh - h) // 2}", f"at {x},{y} ({w} x {h})")
        shot = self.d.screenshot()
        client = shot.crop(x + LOGO_BORDER, y + LOGO_BORDER, *LOGO_CLIENT)
        diff = mean_difference(client, self.picture("title.jpg"))
        self.c.expect(diff <= PICTURE_TOLERANCE, "the logo window shows the title picture",
                      f"mean difference to title.jpg <= {PICTURE_TOLERANCE}", f"{diff:.1f}",
                      {"logo": shot})

    def main_window(self):
        found = self.wait_for(lambda: self.d.windows("--onlyvisible", "--name", "^새싹 점프$"), 5)
        self.c.require(bool(found), "the main window is found by its caption 새싹 점프",
                       "one visible window so named", "none", {"main-caption": self.d.screenshot})
        x, y, w, h = self.d.geometry(found[0])
        sw, sh = session.SCREEN_WIDTH, session.SCREEN_HEIGHT
        self.c.require((w, h) == MAIN_CLIENT, "the main window's client area is 1024 x 768",
                       "1024 x 768", f"{w} x {h}")
        self.c.expect((x, y) == ((sw - w) // 2, (sh - h) // 2), "the main window is centred",
                      f"at {(sw - w) // 2},{(sh - h) // 2}", f"at {x},{y}")
        self.main = (x, y)
        time.sleep(0.3)
        self.check_main_pictures(self.d.screenshot())

    def check_main_pictures(self, shot):
        """The main window at rest, its client area at self.main in the screenshot:
        its background, the play field, and no runner before START."""
        client = shot.crop(*self.main, *MAIN_CLIENT)
        background = self.picture("bg_main.jpg")
        # The background around the play field: the right-hand column and the stage numbers.
        for name, rect in (("right-hand column", (746, 0, 278, 768)),
                           ("stage numbers", (0, 626, 746, 142))):
            diff = mean_difference(client.crop(*rect), background.crop(*rect))
            self.c.expect(diff <= PICTURE_TOLERANCE, f"the main window shows its background: {name}",
                          f"mean difference to bg_main.jpg <= {PICTURE_TOLERANCE}", f"{diff:.1f}",
                          {"main-background": shot})
        field = self.field(shot)
        field_picture = self.picture("field.jpg")
        diff = mean_difference(field, field_picture)
        self.c.expect(diff <= PICTURE_TOLERANCE, "the play field shows the field picture at 58,56",
                      f"mean difference to field.jpg <= {PICTURE_TOLERANCE}", f"{diff:.1f}",
                      {"main-field": shot})
        rows = differing_pixels(self.band(field), self.band(field_picture), threshold=60)
        self.c.expect(max(rows) < 10, "no runner before START",
                      "the ground band as in field.jpg", f"a row with {max(rows)} changed pixels",
                      {"runner-before-start": shot})
        self.clean_field = field

    def start_run(self):
        self.click(self.main, centre(START))
        time.sleep(0.8)
        first = self.d.screenshot()
        time.sleep(0.3)
        second = self.d.screenshot()
        a, b = self.field(first), self.field(second)
        rows = differing_pixels(self.band(a), self.band(self.clean_field))
        self.c.expect(max(rows) >= 10, "START: the runner appears in the play field",
                      "changed pixels in the ground band", f"at most {max(rows)} in a row",
                      {"start-1": first})
        moved = self.band(a).rgb != self.band(b).rgb
        self.c.expect(moved, "START: the runner moves", "two screenshots 0.3 s apart differ",
                      "identical ground bands", {"start-1": first, "start-2": second})
        tune = self.wait_for(self.tune_streams, 8)
        self.c.expect(bool(tune), "START: the tune plays on the sound server",
                      "a playback stream of the program besides effects",
                      f"streams: {self.d.sink_inputs()}")

    def runner_top(self, field_image):
        """Top row of the runner below the apples, None if absent, -1 if a panel covers the field."""
        rows = differing_pixels(field_image, self.clean_field)
        if max(rows[BELOW_APPLES:]) > 200:
            return -1  # far wider than the runner: the hint panel
        for y in range(BELOW_APPLES, len(rows)):
            if rows[y] >= 3:
                return y
        return None

    def jump(self):
        fx, fy = self.main[0] + FIELD[0], self.main[1] + FIELD[1]
        frames = []
        with xprobe.wait_for_display(self.d.display) as x:
            grab = lambda: session.Image(FIELD[2], FIELD[3], x.grab_rgb(fx, fy, FIELD[2], FIELD[3]))
            before = grab()
            self.click(self.main, centre(JUMP))
            clicked = time.monotonic()
            while time.monotonic() - clicked < 1.5:
                frames.append(grab())
                time.sleep(0.01)
        ground = self.runner_top(before)
        self.c.require(ground is not None and ground >= GROUND_BAND[0] - 2,
                       "the runner is on the ground before the jump",
                       f"its top at row {GROUND_BAND[0]} or below", f"top {ground}",
                       {"before-jump": before})
        tops = []
        for frame in frames:
            top = self.runner_top(frame)
            if top == -1:
                break  # caught: the hint panel covers the field
            if top is not None:
                tops.append(top)
        risen = [t for t in tops if t < ground - 40]
        self.c.expect(len(risen) >= 2 and risen == sorted(risen, reverse=True)
                      and risen[-1] < risen[0],
                      "the jump: the runner rises",
                      f"its top climbing from row {ground} in steps",
                      f"tops {tops}", {"jump-first": frames[0], "jump-last": frames[-1]},
                      measured=True)
        gone = self.wait_for(lambda: not self.tune_streams(), 5)
        self.c.expect(gone, "the jump stops the tune", "no tune stream left",
                      f"streams: {self.d.sink_inputs()}")
        time.sleep(1.0)  # the flight ends and the effects fade

    def answer_panel(self):
        self.click(self.main, centre(SHOW_ANSWER))
        time.sleep(0.8)
        shot = self.d.screenshot()
        client = shot.crop(self.main[0], self.main[1], *MAIN_CLIENT)
        panel = client.crop(ANSWER_BORDER, ANSWER_BORDER, 1024, 767 - ANSWER_BORDER)
        picture = self.picture("panel_answer.jpg")
        picture = picture.crop(0, 0, panel.width, panel.height)
        for name, rect in (("heading", (0, 0, 1024, 95)), ("middle", (330, 160, 360, 200))):
            diff = mean_difference(panel.crop(*rect), picture.crop(*rect))
            self.c.expect(diff <= PICTURE_TOLERANCE, f"정답보기: the answer panel covers the window ({name})",
                          f"mean difference to panel_answer.jpg <= {PICTURE_TOLERANCE}",
                          f"{diff:.1f}", {"answer-panel": shot})
        blue = count_near(panel.crop(*ANSWER_BOX_INSIDE), BLUE, 60)
        self.c.expect(blue >= 40, "정답보기: the answer is written in blue",
                      "blue text pixels in the answer label", f"{blue} blue pixels",
                      {"answer-text": shot})
        for index, rect in enumerate(HINT_WORDS):
            green = count_near(panel.crop(*rect), GREEN, 50)
            bare = count_near(picture.crop(*rect), GREEN, 50)
            self.c.expect(green >= bare + 20, f"정답보기: hint word {index + 1} is written in green",
                          f"green text pixels in its label (the picture alone has {bare})",
                          f"{green}", {f"hint-word-{index + 1}": shot})
        # A click away from the answer text closes the panel.
        self.click(self.main, (500, 300))
        time.sleep(0.6)
        after = self.d.screenshot().crop(self.main[0], self.main[1], *MAIN_CLIENT)
        diff = mean_difference(after.crop(746, 0, 278, 768),
                               self.picture("bg_main.jpg").crop(746, 0, 278, 768))
        self.c.expect(diff <= PICTURE_TOLERANCE, "a click closes the answer panel",
                      "the background's right-hand column again", f"difference {diff:.1f}",
                      {"answer-closed": after})

    def score_panel(self):
        self.click(self.main, centre(SHOW_SCORE))
        time.sleep(0.8)
        shot = self.d.screenshot()
        client = shot.crop(self.main[0], self.main[1], *MAIN_CLIENT)
        panel = client.crop(SCORE_BORDER, SCORE_BORDER, 1024 - SCORE_BORDER, 768 - SCORE_BORDER)
        picture = self.picture("panel_score.jpg").crop(0, 0, panel.width, panel.height)
        rect = (20, 20, 980, 280)
        diff = mean_difference(panel.crop(*rect), picture.crop(*rect))
        self.c.expect(diff <= PICTURE_TOLERANCE, "점수보기: the score panel covers the window",
                      f"mean difference to panel_score.jpg <= {PICTURE_TOLERANCE}", f"{diff:.1f}",
                      {"score-panel": shot})
        red = count_near(panel.crop(*SCORE_TEXT), RED, 50)
        bare = count_near(picture.crop(*SCORE_TEXT), RED, 50)
        self.c.expect(red >= bare + 100, "점수보기: the score is written in red digits",
                      f"red text pixels in the score label (the picture alone has {bare})",
                      f"{red}", {"score-text": shot})
        self.click(self.main, (500, 300))
        time.sleep(0.6)

    def editor(self):
        self.click(self.main, centre(STAGE_BOX_3), button=3)
        caption = f"^새싹 점프 {EDITED_STAGE + 1}번 데이타 설정창$"
        found = self.wait_for(lambda: self.d.windows("--onlyvisible", "--name", caption), 5)
        self.c.require(bool(found), "a right press on 3 opens the stage editor",
                       f"a window captioned {caption[1:-1]}", "none",
                       {"no-editor": self.d.screenshot})
        ex, ey, ew, eh = self.d.geometry(found[0])
        sw, sh = session.SCREEN_WIDTH, session.SCREEN_HEIGHT
        self.c.expect((ew, eh) == EDITOR_CLIENT and (ex, ey) == ((sw - ew) // 2, (sh - eh) // 2),
                      "the editor is 517 x 413 and centred",
                      f"517 x 413 at {(sw - 517) // 2},{(sh - 413) // 2}",
                      f"{ew} x {eh} at {ex},{ey}")

        # The main window is disabled: START does nothing. A run would begin at
        # the left edge of the play field, which the editor leaves uncovered.
        visible = ex - (self.main[0] + FIELD[0])
        top, bottom = GROUND_BAND
        fx, fy = self.main[0] + FIELD[0], self.main[1] + FIELD[1] + top
        clean = self.band(self.clean_field).crop(0, 0, visible, bottom - top)
        worst, worst_frame = 0, None
        with xprobe.wait_for_display(self.d.display) as x:
            self.click(self.main, centre(START))
            clicked = time.monotonic()
            while time.monotonic() - clicked < 2.0:
                frame = session.Image(visible, bottom - top,
                                      x.grab_rgb(fx, fy, visible, bottom - top))
                changed = max(differing_pixels(frame, clean))
                if changed > worst:
                    worst, worst_frame = changed, frame
                time.sleep(0.03)
        self.c.expect(worst < 3, "START does nothing while the editor is open",
                      f"no runner in the uncovered {visible} columns of the play field for 2 s",
                      f"a row with {worst} changed pixels",
                      {"start-under-editor": worst_frame} if worst_frame else None)
        self.c.expect(not self.tune_streams(), "no tune starts while the editor is open",
                      "no tune stream", f"streams: {self.d.sink_inputs()}")

        editor = (ex, ey)
        self.click(editor, centre(EDITOR_WORD0))
        self.d.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.d.xdotool("type", "--delay", "60", TYPED_WORD)
        time.sleep(0.3)
        typed = self.d.screenshot()
        self.click(editor, centre(EDITOR_SAVE))
        closed = self.wait_for(lambda: not self.d.windows("--onlyvisible", "--name", caption), 5)
        self.c.expect(closed, "저장하기 closes the editor", "the editor window gone",
                      "still open", {"editor-after-save": self.d.screenshot})

        self.check_typed_word_saved("the typed Korean word is saved in the stage file", typed)

    def check_typed_word_saved(self, what, typed):
        """The stage file holds TYPED_WORD as stage 3's first hint word, every
        other byte as written at the start."""
        fields = STAGES[EDITED_STAGE].split(";")
        fields[1] = TYPED_WORD
        stages = list(STAGES)
        stages[EDITED_STAGE] = ";".join(fields)
        expected = stage_file_bytes(stages)
        with open(self.p.stage_file, "rb") as f:
            actual = f.read()
        saved_line = actual.split(b"\r\n")[EDITED_STAGE] if b"\r\n" in actual else actual
        self.c.expect(actual == expected, what,
                      f"line 3 {cp949(stages[EDITED_STAGE]).hex(' ')} "
                      f"({stages[EDITED_STAGE]}), the file in code page 949 with CR LF",
                      f"line 3 {saved_line.hex(' ')} "
                      f"({saved_line.decode('cp949', errors='replace')}); file of {len(actual)} "
                      f"bytes, expected {len(expected)}", {"typed": typed})

    def start_again(self):
        """START after the editor: the main window takes input again."""
        self.click(self.main, centre(START))
        time.sleep(0.8)
        shot = self.d.screenshot()
        rows = differing_pixels(self.band(self.field(shot)), self.band(self.clean_field))
        self.c.expect(max(rows) >= 10, "after the save START works again",
                      "the runner in the play field", f"at most {max(rows)} changed pixels in a row",
                      {"start-after-editor": shot})

    def end(self):
        self.click(self.main, centre(END))
        try:
            status = self.p.proc.wait(3)
        except subprocess.TimeoutExpired:
            status = None
        self.c.expect(status == 0, "END ends the program at once with status 0",
                      "exit status 0 within 3 s",
                      "still running" if status is None else f"exit status {status}",
                      {"after-end": self.d.screenshot} if status is None else None)

    def run(self):
        self.logo_then_main()
        self.main_window()
        self.start_run()
        self.jump()
        self.answer_panel()
        self.score_panel()
        self.editor()
        self.start_again()
        self.end()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app-dir", required=True, help="folder of the built skyjump")
    parser.add_argument("--pictures", required=True, help="assets/pictures of the source tree")
    parser.add_argument("--artifacts", required=True, help="where failing screenshots go")
    args = parser.parse_args()

    checks = begin(args.artifacts)
    session.require_desktop_tools()

    with session.Desktop() as desktop:
        program = Program(desktop, args.app_dir, desktop.root)
        with open(program.stage_file, "wb") as f:
            f.write(stage_file_bytes(STAGES))
        play(checks, program, Scenario(desktop, program, args.pictures, checks).run)
    return summary(checks)


if __name__ == "__main__":
    sys.exit(main())
