#!/usr/bin/env python3
"""End-to-end test of the Windows program under Wine.

Runs the built skyjump.exe on a private Xvfb with a private PulseAudio null
sink (Wine plays into it), from a copy of its application folder, once with
Wine's default locale (code page 1252) and once with the Korean one (949), and
plays it as the Linux test does (e2e_program.py): the logo, the main window
two seconds later, a run and a jump, the answer and score panels, the stage
editor with Korean typed through X and saved in code page 949 with CR LF, a
save that fails on a full disk (a message, the words kept, the file unchanged,
then saved once there is room), START again, and END while the tune plays.
The main window's caption and the editor's owner are read as Wine gives
them to X. Failing screenshots are kept in the artifacts folder.

Then, in the default locale, the ways a Windows teacher meets the game first:
on a screen too small for the framed window (1280 x 720, what a 1920 x 1080
laptop at 150 % shows a program), where the game opens full screen by itself,
and with --fullscreen on 1920 x 1080, Esc must give a shown, framed main
window with its title bar on the screen, F11 full screen again, and Esc once
more; and the program alone in a folder, as Explorer runs it from inside a
zip, shows a message instead of the game and ends when it is read.

Wine sees none of the host's fonts (its own prefix, made under an empty
fontconfig configuration): every Korean text must come from the font files
the game registers, as on a Windows PC without Korean fonts.

With --mechanics it drives the Windows timer benchmark's window instead
(bench/windows): the same desktop, Wine session, launch, window lookup by
name and process, screenshots and exit status. Only asked for: without
--mechanics a missing skyjump.exe fails.

Usage: e2e_wine.py --app-dir build-win64/app --pictures assets/pictures
                   --artifacts build-win64/e2e-artifacts [--locale default|korean|both]
       e2e_wine.py --mechanics --bench-exe build-win64/bench-windows/tick_jitter.exe
                   --artifacts build-win64/e2e-artifacts [--locale ...]
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))

import ci_skip  # noqa: E402
import e2e_program  # noqa: E402
import e2e_window_manager  # noqa: E402
import session  # noqa: E402
import wine_session  # noqa: E402
import xprobe  # noqa: E402
from e2e_program import (EDITED_STAGE, EDITOR_CLIENT, EDITOR_SAVE, EDITOR_WORD0,  # noqa: E402
                         MAIN_CLIENT, STAGES, TYPED_WORD, centre,
                         stage_file_bytes)
from session import differing_pixels  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD_DIR = os.path.join(ROOT, "build-win64")
PROGRAM_TITLE = "새싹 점프"
# Application folders with a blank, and in the Korean pass a Korean name, as
# classroom PCs have.
APP_FOLDERS = {"default": "app folder", "korean": "새싹 점프 폴더"}
# Room left on the application folder's own small disk beyond what it holds.
DISK_SLACK = 1024 * 1024
# Per character typed: time for Wine to read the keyboard map xdotool changes.
TYPING_DELAY_MS = 400
# From starting Wine to the logo on the screen; Wine's own start-up included.
START_TO_LOGO_MOST_MS = 5000
# Screens on which the game opens full screen, and its arguments there.
FULL_SCREEN_CASES = [
    ("small-screen", (1280, 720), []),
    ("fullscreen-argument", (1920, 1080), ["--fullscreen"]),
]
# The logo's two seconds and Wine's start-up, before the main window.
MAIN_WAIT_S = 25
LOGO_OUTER = (642, 482)
# The functions and decorations of the Motif hints Wine sets from a window's
# styles. A tool window's caption Wine asks no window manager to draw.
MWM_FUNC_RESIZE = 0x2
MWM_FUNC_MINIMIZE = 0x8
MWM_FUNC_MAXIMIZE = 0x10
MWM_DECOR_RESIZEH = 0x4
MWM_DECOR_TITLE = 0x8
MWM_DECOR_MENU = 0x10
MWM_DECOR_MINIMIZE = 0x20
MWM_DECOR_MAXIMIZE = 0x40
BENCH_TITLE = "Skyjump tick bench"
BENCH_CLIENT = (640, 480)


def client_of(outer, client_size):
    """The client rectangle of a window whose frame Wine draws itself (no
    window manager): equal borders left, right and bottom, the title bar above.
    None when the outer size cannot hold that client."""
    x, y, w, h = outer[:4]
    cw, ch = client_size
    border = (w - cw) // 2
    if w < cw or (w - cw) % 2 or h - ch < border:
        return None
    return x + border, y + h - ch - border, cw, ch


def centred_how(outer, client):
    """Which of the window and its client area is centred on the screen, or None."""
    sw, sh = session.SCREEN_WIDTH, session.SCREEN_HEIGHT

    def centred(rect):
        x, y, w, h = rect[:4]
        return abs(x - (sw - w) // 2) <= 1 and abs(y - (sh - h) // 2) <= 1
    if centred(outer):
        return "the window"
    if client and centred(client):
        return "its client area"
    return None


class WineProgram(e2e_program.Program):
    """A Windows program started under Wine from a copy of its application folder,
    the folder on a small disk of its own where the system allows mounting one.
    Stopped, and its output read, as the Linux program is."""

    # The editor's save on a full disk is tested with this program.
    has_full_disk_case = True

    def __init__(self, wine, app_dir, work, folder_name, exe_name="skyjump.exe", args=(),
                 only=None):
        # The folder is made here, not by Program: the disk is mounted before the copy.
        self.wine = wine
        self.exe_name = exe_name
        self.args = list(args)
        self.folder = os.path.join(work, folder_name)
        os.makedirs(self.folder)
        files = [name for name in os.listdir(app_dir)
                 if os.path.isfile(os.path.join(app_dir, name))
                 and not name.endswith((".a", ".cmake")) and name != "CTestTestfile.cmake"
                 and (only is None or name in only)]
        size = sum(os.path.getsize(os.path.join(app_dir, n)) for n in files)
        self.own_disk = subprocess.run(
            ["mount", "-t", "tmpfs", "-o", f"size={size + DISK_SLACK}", "tmpfs", self.folder],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        for name in files:
            shutil.copy2(os.path.join(app_dir, name), self.folder)
        self.stage_file = os.path.join(self.folder, "FF.wpx")
        self.filler = os.path.join(self.folder, "filler")
        self.log_path = os.path.join(work, "program.log")
        self.proc = None

    def start(self):
        self.proc = self.wine.start(os.path.join(self.folder, self.exe_name), self.args,
                                    cwd=self.folder, log_path=self.log_path)
        return self.proc.pid

    def fill_disk(self):
        """Fills the folder's disk to the last byte; False without a disk of its own."""
        if not self.own_disk:
            return False
        chunk = b"\0" * 65536
        with open(self.filler, "wb", buffering=0) as f:
            for size in (65536, 4096, 1):
                try:
                    while True:
                        f.write(chunk[:size])
                except OSError:
                    pass
        return True

    def free_disk(self):
        if os.path.exists(self.filler):
            os.remove(self.filler)

    def release(self):
        """Unmounts the folder's disk once nothing uses it any more."""
        if self.own_disk:
            subprocess.run(["umount", "-l", self.folder], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            self.own_disk = False


class WineScenario(e2e_program.Scenario):
    """The Linux scenario with the differences of a program under Wine: Wine
    draws the frames of captioned windows itself, so the client area lies
    inside the X window; a Windows program centres its window, frame and all."""

    def keep(self, name, image):
        """Keeps a screenshot for a person to look at, failing or not."""
        image.save_png(os.path.join(self.c.artifacts, f"{name}-{self.p.wine.locale_name}.png"))

    def check_logo(self, window):
        super().check_logo(window)
        self.keep("logo", self.d.screenshot())

    def answer_panel(self):
        # The panel as the checks saw it: the first screenshot they take.
        take = self.d.screenshot
        shots = []
        self.d.screenshot = lambda: shots.append(take()) or shots[-1]
        try:
            super().answer_panel()
        finally:
            del self.d.screenshot
        if shots:
            self.keep("answer-panel", shots[0])

    def type_text(self, text):
        """Types through X, slowly. xdotool maps a character outside the
        keyboard map onto a spare key, presses it and unmaps it again; Wine
        reads the new map when it handles the mapping's notice, and must do so
        before the key is unmapped, or the character is lost."""
        self.d.xdotool("type", "--delay", str(TYPING_DELAY_MS), text)

    def start_run(self):
        # Under Wine the tune's open keeps the window thread a second or so
        # before the first tick: wait for the runner, then the Linux checks.
        self.click(self.main, centre(e2e_program.START))
        session.wait_for(lambda: max(differing_pixels(
            self.band(self.field(self.d.screenshot())), self.band(self.clean_field))) >= 10, 5)
        clicked = self.click
        self.click = lambda *args, **kw: None  # START is already pressed
        try:
            super().start_run()
        finally:
            self.click = clicked

    def window_named(self, caption):
        found = self.d.windows("--onlyvisible", "--name", f"^{caption}$")
        return found

    # Wine starts a process of its own first.
    LOGO_WAIT_S = 20
    MAIN_WINDOW = "a window of the program around a 1024 x 768 client area"

    def is_main_window(self, geometry):
        return client_of(geometry, MAIN_CLIENT) is not None

    def started_to_logo(self, ms):
        # Wine's own start-up is included, so this is only reported, bounded loosely.
        self.c.expect(ms <= START_TO_LOGO_MOST_MS, "the logo appears soon after the start",
                      f"at most {START_TO_LOGO_MOST_MS} ms", f"{ms:.0f} ms", measured=True)

    def main_window(self):
        found = session.wait_for(lambda: self.window_named(PROGRAM_TITLE), 5)
        self.c.require(bool(found), f"the main window is found by its caption {PROGRAM_TITLE}",
                       "one visible window so named", "none", {"main-caption": self.d.screenshot})
        outer = self.d.geometry(found[0])
        client = client_of(outer, MAIN_CLIENT)
        self.c.require(client is not None, "the main window's client area is 1024 x 768",
                       "a frame around 1024 x 768", f"a window of {outer[2]} x {outer[3]}")
        how = centred_how(outer, client)
        self.c.expect(how is not None, "the main window is centred",
                      "the window or its client area centred on the screen",
                      f"{how or 'neither'}: window at {outer[0]},{outer[1]}, "
                      f"{outer[2]} x {outer[3]}", {"main-position": self.d.screenshot},
                      measured=True)
        self.main = client[:2]
        self.main_window_id = found[0]
        self.check_caption(found[0])
        time.sleep(0.3)
        shot = self.d.screenshot()
        self.keep("main", shot)
        self.check_main_pictures(shot)

    def check_caption(self, window):
        """What Wine tells the X side about the main window's caption: a
        normal window whose title bar has the icon's menu and minimise, and
        which can be neither maximised nor resized."""
        types = e2e_window_manager.prop(self.d, window, "_NET_WM_WINDOW_TYPE")
        self.c.expect("_NET_WM_WINDOW_TYPE_NORMAL" in types, "the main window is a normal window",
                      "_NET_WM_WINDOW_TYPE_NORMAL", types.strip())
        hints = e2e_window_manager.prop(self.d, window, "_MOTIF_WM_HINTS").split("=")[-1]
        values = [int(v, 16) for v in hints.replace(",", " ").split() if v.startswith("0x")]
        functions, decorations = (values + [0, 0, 0])[1:3]
        wanted = MWM_DECOR_TITLE | MWM_DECOR_MENU | MWM_DECOR_MINIMIZE
        self.c.expect(decorations & wanted == wanted and
                      not decorations & (MWM_DECOR_MAXIMIZE | MWM_DECOR_RESIZEH),
                      "the main window has a full caption, not a tool window's",
                      "decorations with title, menu and minimise, without maximise and "
                      "resize handles", hints.strip())
        self.c.expect(functions & MWM_FUNC_MINIMIZE and
                      not functions & (MWM_FUNC_MAXIMIZE | MWM_FUNC_RESIZE),
                      "the main window can be minimised, and neither maximised nor resized",
                      "Motif functions with minimise, without maximise and resize",
                      hints.strip())

    def editor(self):
        self.click(self.main, centre(e2e_program.STAGE_BOX_3), button=3)
        caption = f"{PROGRAM_TITLE} {EDITED_STAGE + 1}번 데이타 설정창"
        found = session.wait_for(lambda: self.window_named(caption), 5)
        self.c.require(bool(found), "a right press on 3 opens the stage editor",
                       f"a window captioned {caption}", "none", {"no-editor": self.d.screenshot})
        editor_window = found[0]
        owner = e2e_window_manager.window_ids(
            e2e_window_manager.prop(self.d, editor_window, "WM_TRANSIENT_FOR").split("=")[-1])
        self.c.expect(owner == [self.main_window_id], "the editor belongs to the main window",
                      f"WM_TRANSIENT_FOR {self.main_window_id:#x}", f"{owner}")
        types = e2e_window_manager.prop(self.d, editor_window, "_NET_WM_WINDOW_TYPE")
        self.c.expect("_NET_WM_WINDOW_TYPE_NORMAL" not in types,
                      "the editor is the main window's dialog, not a window of its own",
                      "a dialog or utility window type", types.strip())
        outer = self.d.geometry(editor_window)
        client = client_of(outer, EDITOR_CLIENT)
        self.c.require(client is not None, "the editor's client area is 517 x 413",
                       "a frame around 517 x 413", f"a window of {outer[2]} x {outer[3]}",
                       {"editor": self.d.screenshot})
        how = centred_how(outer, client)
        self.c.expect(how is not None, "the editor is centred",
                      "the window or its client area centred on the screen",
                      f"{how or 'neither'}: window at {outer[0]},{outer[1]}",
                      {"editor-position": self.d.screenshot}, measured=True)
        editor = client[:2]

        original = open(self.p.stage_file, "rb").read()
        self.click(editor, centre(EDITOR_WORD0))
        self.d.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.type_text(TYPED_WORD)
        time.sleep(0.3)
        typed = self.d.screenshot()
        self.keep("editor-typed", typed)

        # A save that cannot reach the file: a message, the editor kept open
        # with the words, the file as it was.
        if self.p.fill_disk():
            before = set(self.window_named(PROGRAM_TITLE))
            self.click(editor, centre(EDITOR_SAVE))
            boxes = session.wait_for(lambda: set(self.window_named(PROGRAM_TITLE)) - before, 5)
            self.c.expect(bool(boxes), "a save on a full disk shows a message",
                          f"a new window captioned {PROGRAM_TITLE}", "none",
                          {"full-disk-save": self.d.screenshot})
            self.c.expect(bool(self.window_named(caption)), "the failed save keeps the editor open",
                          "the editor still shown", "gone", {"full-disk-editor": self.d.screenshot})
            self.c.expect(open(self.p.stage_file, "rb").read() == original,
                          "the failed save leaves the stage file as it was",
                          f"{len(original)} bytes unchanged", "changed")
            self.p.free_disk()
            if boxes:
                box = sorted(boxes)[0]
                bx, by, bw, bh = self.d.geometry(box)[:4]
                self.keep("full-disk-message", self.d.screenshot().crop(bx, by, bw, bh))
                # OK is the box's default button.
                self.d.xdotool("key", "Return")
                self.c.expect(bool(session.wait_for(lambda: box not in self.window_named(
                    PROGRAM_TITLE), 5)), "Return closes the message", "the box gone",
                    "still shown", {"message-after-return": self.d.screenshot})
        elif self.p.has_full_disk_case:
            ci_skip.skip_unless_ci(self.c, "a save on a full disk",
                                   "no disk of its own could be mounted "
                                   "(needs root and a system that allows mounting tmpfs)")

        self.click(editor, centre(EDITOR_SAVE))
        closed = session.wait_for(lambda: not self.window_named(caption), 5)
        self.c.expect(closed, "저장하기 closes the editor", "the editor window gone",
                      "still open", {"editor-after-save": self.d.screenshot})
        self.check_typed_word_saved("the Korean word typed through X is saved in the stage file",
                                    typed)

    def start_again(self):
        """START after the editor: the main window takes input again, and END
        then comes while the tune is open."""
        super().start_again()
        tune = session.wait_for(self.tune_streams, 8)
        self.c.expect(bool(tune), "the tune plays again", "the program's tune stream",
                      f"streams: {self.d.sink_inputs()}")


def main_windows(desktop):
    """The shown windows captioned as the program."""
    return desktop.windows("--onlyvisible", "--name", f"^{PROGRAM_TITLE}$")


def expect_exit(checks, desktop, proc, what, expected, shot_name):
    """Checks that the program ends with status 0 within 5 s."""
    try:
        status = proc.wait(5)
    except subprocess.TimeoutExpired:
        status = None
    checks.expect(status == 0, what, expected,
                  "still running" if status is None else f"exit status {status}",
                  {shot_name: desktop.screenshot} if status is None else None)


class FullScreenScenario:
    """The main window full screen from the start; Esc, F11, Esc; then END."""

    def __init__(self, desktop, program, pictures, checks, name):
        self.d = desktop
        self.p = program
        self.pictures = pictures
        self.c = checks
        self.name = name

    def full_screen(self):
        sw, sh = self.d.screen
        return [w for w in main_windows(self.d) if self.d.geometry(w) == (0, 0, sw, sh)]

    def framed(self):
        """(outer, client) of a shown main window in Wine's frame, or None."""
        for window in main_windows(self.d):
            outer = self.d.geometry(window)
            client = client_of(outer, MAIN_CLIENT)
            if client:
                return outer, client
        return None

    def leave(self, round_name):
        self.d.xdotool("key", "Escape")
        found = session.wait_for(self.framed, 5)
        self.c.require(found is not None,
                       f"{self.name}: Esc ({round_name}) leaves full screen for a shown, framed "
                       "main window", "a visible window around a 1024 x 768 client area",
                       f"windows {[self.d.geometry(w) for w in main_windows(self.d)]}",
                       {f"{self.name}-esc-{round_name}": self.d.screenshot})
        outer, client = found
        sw, sh = self.d.screen
        # Without a panel the work area is the whole screen.
        self.c.expect(outer[0] >= 0 and outer[1] >= 0 and outer[0] + outer[2] <= sw,
                      f"{self.name}: the title bar is on the screen after Esc ({round_name})",
                      "the frame's top and sides on the screen", f"window at {outer}",
                      {f"{self.name}-title-bar-{round_name}": self.d.screenshot})
        if outer[3] > sh:
            self.c.expect(outer[1] == 0,
                          f"{self.name}: a window taller than the screen keeps its top at the top",
                          "the frame's top at 0", f"at {outer[1]}")
        time.sleep(0.5)
        shot = self.d.screenshot()
        self.keep(f"{self.name}-after-esc-{round_name}", shot)
        # The right-hand column, as far as the screen shows it, is the main picture.
        x, y = client[:2]
        rows = min(MAIN_CLIENT[1], sh - y)
        background = session.load_picture(os.path.join(self.pictures, "bg_main.jpg"))
        diff = session.mean_difference(shot.crop(x + 746, y, 278, rows),
                                       background.crop(746, 0, 278, rows))
        self.c.expect(diff <= e2e_program.PICTURE_TOLERANCE,
                      f"{self.name}: the framed window paints the main picture ({round_name})",
                      f"mean difference to bg_main.jpg <= {e2e_program.PICTURE_TOLERANCE}",
                      f"{diff:.1f}", {f"{self.name}-painted-{round_name}": shot})
        return client

    def keep(self, name, image):
        image.save_png(os.path.join(self.c.artifacts, f"{name}.png"))

    def run(self):
        self.p.start()
        found = session.wait_for(self.full_screen, MAIN_WAIT_S)
        self.c.require(bool(found), f"{self.name}: the main window opens full screen",
                       f"a window of the whole {self.d.screen[0]} x {self.d.screen[1]} screen",
                       f"windows {[self.d.geometry(w) for w in main_windows(self.d)]} "
                       f"(log {self.p.log()!r})",
                       {f"{self.name}-no-full-screen": self.d.screenshot})
        time.sleep(0.5)
        self.leave("first")
        self.d.xdotool("key", "F11")
        self.c.require(bool(session.wait_for(self.full_screen, 5)),
                       f"{self.name}: F11 after Esc enters full screen again",
                       "a window of the whole screen", "none",
                       {f"{self.name}-f11": self.d.screenshot})
        time.sleep(0.5)
        client = self.leave("second")
        # The mouse reaches the window too: END ends the program.
        self.d.xdotool("mousemove", client[0] + centre(e2e_program.END)[0],
                       client[1] + centre(e2e_program.END)[1], "click", 1)
        expect_exit(self.c, self.d, self.p.proc, f"{self.name}: END after Esc ends the program",
                    "exit status 0 within 5 s", f"{self.name}-end")


class AloneScenario:
    """skyjump.exe alone in a folder: a message instead of the logo, then the end."""

    def __init__(self, desktop, program, checks):
        self.d = desktop
        self.p = program
        self.c = checks

    def run(self):
        self.p.start()
        found = session.wait_for(lambda: main_windows(self.d), 20)
        self.c.require(bool(found), "alone in a folder, the program shows a message",
                       f"a window captioned {PROGRAM_TITLE}",
                       f"none (exit status {self.p.proc.poll()}; log {self.p.log()!r})",
                       {"alone-no-message": self.d.screenshot})
        time.sleep(0.5)
        shot = self.d.screenshot()
        x, y, w, h = self.d.geometry(found[0])
        shot.crop(x, y, w, h).save_png(os.path.join(self.c.artifacts, "alone-message.png"))
        sizes = [self.d.geometry(w)[2:4] for w in self.d.windows("--onlyvisible", "--pid",
                                                                 self.p.proc.pid)]
        self.c.expect(LOGO_OUTER not in sizes and (w, h) != MAIN_CLIENT,
                      "the message comes instead of the logo and the game",
                      "no logo or main window", f"window sizes {sizes}")
        self.c.expect(w < MAIN_CLIENT[0] and h < MAIN_CLIENT[1],
                      "the message is a small box", "smaller than the main window",
                      f"{w} x {h}")
        # OK is the box's default button.
        self.d.xdotool("key", "Return")
        expect_exit(self.c, self.d, self.p.proc, "the program ends once the message is read",
                    "exit status 0 within 5 s of Return", "alone-after-return")


class MechanicsScenario:
    """The harness itself on the benchmark's window: launch, lookup, pictures, exit."""

    def __init__(self, desktop, program, checks):
        self.d = desktop
        self.p = program
        self.c = checks

    def run(self):
        with xprobe.wait_for_display(self.d.display) as x:
            x.watch_top_levels()
            pid = self.p.start()
            mapped = None
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and not mapped:
                for event in x.events(0.1):
                    if event.kind == "map" and x.window_pid(event.window) == pid:
                        mapped = event.window
                if self.p.proc.poll() is not None:
                    break
        self.c.require(mapped is not None, "the program's window is mapped, with its process id",
                       "a window whose _NET_WM_PID is the Wine process", "none",
                       {"no-window": self.d.screenshot})
        found = session.wait_for(lambda: self.d.windows("--onlyvisible", "--name",
                                                        f"^{BENCH_TITLE}$"), 5)
        self.c.require(found == [mapped], "the window is found by its caption",
                       f"the mapped window {mapped}", f"{found}", {"lookup": self.d.screenshot})
        outer = self.d.geometry(mapped)
        client = client_of(outer, BENCH_CLIENT)
        self.c.require(client is not None, "the client area lies inside Wine's frame",
                       f"a frame around {BENCH_CLIENT}", f"{outer}")
        how = centred_how(outer, client)
        self.c.expect(how == "the window", "the window is centred, frame and all",
                      "the window centred", f"{how}: window at {outer}", measured=True)
        # The colour changes with every tick and comes back every fourth.
        shots = []
        for _ in range(4):
            time.sleep(0.12)
            shots.append(self.d.screenshot().crop(*client))
        colours = {shot.pixel(10, 10) for shot in shots}
        self.d.screenshot().crop(*outer[:4]).save_png(
            os.path.join(self.c.artifacts, f"bench-window-{self.p.wine.locale_name}.png"))

        self.c.expect(len(colours) > 1, "the client area changes from tick to tick",
                      "four screenshots 0.12 s apart, not all alike", f"colours {colours}",
                      {f"tick-{i}": shot for i, shot in enumerate(shots)})
        self.d.xdotool("mousemove", client[0] + 10, client[1] + 10, "click", 1)
        self.d.xdotool("key", "Escape")
        expect_exit(self.c, self.d, self.p.proc, "Escape ends the program with status 0",
                    "exit status 0 within 5 s", "after-escape")


def run_locale(args, locale, checks):
    print(f"== under Wine, locale {locale} "
          f"(code page {wine_session.LOCALES[locale][1]})", flush=True)
    with session.Desktop() as desktop, \
            wine_session.WineSession(desktop, args.prefix, args.locales_dir, locale,
                                     host_fonts=False) as wine:
        seen = wine.host_fonts_seen()
        checks.expect(seen == 0, "Wine sees none of the host's fonts, only the game's own",
                      "fc-list empty under the prefix's configuration", f"{seen} fonts")
        folder = APP_FOLDERS[locale]
        if args.mechanics:
            work_app = os.path.dirname(os.path.abspath(args.bench_exe))
            exe_name = os.path.basename(args.bench_exe)
            program = WineProgram(wine, work_app, desktop.root, folder, exe_name,
                                  ["coalesced", "0", wine_session.windows_path(
                                      os.path.join(desktop.root, "ticks.txt"))],
                                  only=[exe_name])
        else:
            program = WineProgram(wine, args.app_dir, desktop.root, folder)
            with open(program.stage_file, "wb") as f:
                f.write(stage_file_bytes(STAGES))
        scenario = MechanicsScenario(desktop, program, checks) if args.mechanics else \
            WineScenario(desktop, program, args.pictures, checks)
        e2e_program.play(checks, program, scenario.run, wine.stop_server, program.release,
                         heading=f"locale {locale}")


def run_first_meetings(args, checks):
    """Full screen from the start on two screens, and the program alone."""
    for name, screen, arguments in FULL_SCREEN_CASES:
        print(f"== under Wine, {name} ({screen[0]} x {screen[1]})", flush=True)
        with session.Desktop(screen) as desktop, \
                wine_session.WineSession(desktop, args.prefix, args.locales_dir, "default",
                                         host_fonts=False) as wine:
            program = WineProgram(wine, args.app_dir, desktop.root, APP_FOLDERS["default"],
                                  args=arguments)
            with open(program.stage_file, "wb") as f:
                f.write(stage_file_bytes(STAGES))
            scenario = FullScreenScenario(desktop, program, args.pictures, checks, name)
            e2e_program.play(checks, program, scenario.run, wine.stop_server, program.release,
                             heading=name)
    print("== under Wine, skyjump.exe alone in a folder", flush=True)
    # Without its font files the message is drawn in the system's fonts: a
    # prefix that sees the host's, Korean ones among them, as Windows has them.
    with session.Desktop() as desktop, \
            wine_session.WineSession(desktop, args.host_fonts_prefix, args.locales_dir,
                                     "korean") as wine:
        program = WineProgram(wine, args.app_dir, desktop.root, "Temp1_Skyjump.zip",
                              only=["skyjump.exe"])
        e2e_program.play(checks, program, AloneScenario(desktop, program, checks).run,
                         wine.stop_server, program.release, heading="alone")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app-dir", default=os.path.join(BUILD_DIR, "app"))
    parser.add_argument("--pictures", default=os.path.join(ROOT, "assets", "pictures"))
    parser.add_argument("--artifacts", default=os.path.join(BUILD_DIR, "e2e-artifacts"))
    # A prefix of its own, made without the host's fonts.
    parser.add_argument("--prefix", default=os.path.join(BUILD_DIR, "wine-prefix-own-fonts"))
    parser.add_argument("--host-fonts-prefix", default=os.path.join(BUILD_DIR, "wine-prefix"))
    parser.add_argument("--locales-dir", default=os.path.join(BUILD_DIR, "locales"))
    parser.add_argument("--locale", choices=["default", "korean", "both"], default="both")
    parser.add_argument("--mechanics", action="store_true",
                        help="drive the timer benchmark's window instead of the game")
    parser.add_argument("--no-first-meetings", dest="first_meetings", action="store_false",
                        help="leave out the full-screen starts and the program alone")
    parser.add_argument("--only-first-meetings", action="store_true",
                        help="only the full-screen starts and the program alone")
    parser.add_argument("--bench-exe",
                        default=os.path.join(BUILD_DIR, "bench-windows", "tick_jitter.exe"))
    args = parser.parse_args()

    exe = args.bench_exe if args.mechanics else os.path.join(args.app_dir, "skyjump.exe")
    if not os.path.isfile(exe):
        print(f"no {exe}: nothing to test", file=sys.stderr)
        return 1
    session.require_desktop_tools()

    checks = e2e_program.begin(args.artifacts)
    locales = ["default", "korean"] if args.locale == "both" else [args.locale]
    if args.only_first_meetings:
        locales = []
    for locale in locales:
        before = len(checks.failures)
        run_locale(args, locale, checks)
        checks.failures[before:] = [f"{what} ({locale})" for what in checks.failures[before:]]
    if not args.mechanics and args.first_meetings:
        run_first_meetings(args, checks)
    return e2e_program.summary(checks)


if __name__ == "__main__":
    sys.exit(main())
