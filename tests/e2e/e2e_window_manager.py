#!/usr/bin/env python3
"""The real program under a real window manager.

Bare Xvfb hides how the windows behave on a desktop: nothing decorates,
stacks, focuses or lists them. This runs the built skyjump under a window
manager started here (openbox, xfwm4 or mutter) and checks, through the
properties the window manager and the program set on the X server:

- the main window is a normal window: listed for the taskbar, reached from
  another program by alt-tab, minimisable, its frame centred on the screen;
- the logo window is a splash window, left out of task lists;
- the editor is a dialog owned by the main window: it opens in front with
  the keyboard focus in its first word box, and stays in front when the
  disabled main window is clicked, alt-tabbed to or activated;
- a failed save shows a box titled 새싹 점프.

Screenshots of the editor and the failure box are kept in the artifacts
folder for a person to look at.

Usage: e2e_window_manager.py --wm NAME --app-dir DIR --artifacts DIR
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402
from e2e_program import (EDITOR_CLIENT, EDITOR_SAVE, MAIN_CLIENT, START,  # noqa: E402
                         STAGE_BOX_3, STAGES, Program, begin, centre, cp949, play,
                         stage_file_bytes, summary)

MAIN_CAPTION = "새싹 점프"
EDITOR_CAPTION = "새싹 점프 3번 데이타 설정창"
EDITED_STAGE = 2
EDITOR_STILL_TOP = 200  # the editor's rows below its word boxes
TYPED_WORD = "focus"  # typed without a click first: it lands where the focus is

# How each window manager is started; a private session bus where one is needed.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
    "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
}


class WindowManager:
    def __init__(self, desktop, name, log_path):
        self.desktop = desktop
        self.name = name
        self.proc = subprocess.Popen(WINDOW_MANAGERS[name], env=desktop.env(),
                                     stdin=subprocess.DEVNULL, stdout=open(log_path, "wb"),
                                     stderr=subprocess.STDOUT,
                                     preexec_fn=session._die_with_parent)

    def wait_ready(self, timeout=20):
        """True once the window manager has announced itself on the root window."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return False
            if "window id #" in xprop(self.desktop, "-root", "_NET_SUPPORTING_WM_CHECK"):
                time.sleep(0.5)  # let it finish managing the screen
                return True
            time.sleep(0.1)
        return False

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def xprop(desktop, *args):
    result = subprocess.run([session.tool("xprop"), *args], env=desktop.env(),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return result.stdout


def window_ids(text):
    """Window ids in an xprop value, as integers."""
    return [int(word.rstrip(","), 16) for word in text.replace("#", " ").split()
            if word.startswith("0x")]


def prop(desktop, window, name):
    return xprop(desktop, "-id", str(window), name)


def client_list(desktop, name="_NET_CLIENT_LIST"):
    return window_ids(xprop(desktop, "-root", name).split("=", 1)[-1])


def frame_extents(desktop, window):
    """(left, right, top, bottom) of the window manager's frame, or None."""
    text = prop(desktop, window, "_NET_FRAME_EXTENTS")
    if "=" not in text:
        return None
    return tuple(int(v) for v in text.split("=", 1)[1].split(","))


def client_geometry(desktop, window):
    """(x, y, width, height) of a window's client area on the screen. xdotool's
    geometry is off by the frame for a window inside a window manager's frame;
    xwininfo's absolute position is not."""
    out = subprocess.run([session.tool("xwininfo"), "-id", str(window)], env=desktop.env(),
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def settled_client_geometry(desktop, window, still=0.4, timeout=3):
    """client_geometry once the window has stopped moving: the game centres a
    window again by its frame shortly after it appears."""
    last, since = None, time.monotonic()
    deadline = since + timeout
    while time.monotonic() < deadline:
        now = client_geometry(desktop, window)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= still:
            break
        time.sleep(0.05)
    return last


def wm_state(desktop, window):
    text = prop(desktop, window, "WM_STATE")
    for state in ("Iconic", "Normal", "Withdrawn"):
        if f"window state: {state}" in text:
            return state
    return None


def active_window(desktop):
    ids = window_ids(xprop(desktop, "-root", "_NET_ACTIVE_WINDOW").split("=", 1)[-1])
    return ids[0] if ids else None


class Scenario:
    def __init__(self, desktop, wm, program, checks, artifacts):
        self.d = desktop
        self.wm = wm
        self.p = program
        self.c = checks
        self.artifacts = artifacts
        self.main = None  # window id
        self.origin = None  # the main window's client area on the screen

    def keep(self, name, image):
        image.save_png(os.path.join(self.artifacts, f"{self.wm.name}-{name}.png"))

    def wait_for(self, condition, timeout, step=0.1):
        return session.wait_for(condition, timeout, step)

    def find(self, caption):
        return self.d.windows("--onlyvisible", "--name", f"^{caption}$")

    def settled_geometry(self, window):
        return settled_client_geometry(self.d, window)

    def click(self, origin, point, button=1):
        self.d.xdotool("mousemove", origin[0] + point[0], origin[1] + point[1], "click", button)

    def alt_tab_back(self, expected, what):
        """Switches to another program, then back with alt-tab, as a teacher who
        looked something up in a browser would; checks that `expected` has the focus."""
        other = subprocess.Popen([session.tool("xmessage"), "-center", "another program"],
                                 env=self.d.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, preexec_fn=session._die_with_parent)
        try:
            game = (None, self.main, expected)
            away = self.wait_for(lambda: active_window(self.d) not in game, 5)
            self.c.require(away, "another program takes the focus", "a window of xmessage active",
                           hex(active_window(self.d) or 0))
            time.sleep(0.5)
            # Alt held a moment around Tab, as a hand does: mutter on a busy
            # machine drops a chord whose keys come in one burst.
            self.d.xdotool("keydown", "alt")
            time.sleep(0.15)
            self.d.xdotool("key", "Tab")
            time.sleep(0.15)
            self.d.xdotool("keyup", "alt")
            back = self.wait_for(lambda: active_window(self.d) == expected, 3)
            self.c.expect(back, what, f"_NET_ACTIVE_WINDOW {hex(expected)}",
                          hex(active_window(self.d) or 0), {"alt-tab": self.d.screenshot})
        finally:
            other.kill()
            other.wait()

    def logo(self):
        self.p.start()
        logo = self.wait_for(lambda: [w for w in self.d.windows("--onlyvisible", "--pid",
                                                                  str(self.p.proc.pid))
                                      if client_geometry(self.d, w)[2:4] == (642, 482)], 5)
        self.c.require(bool(logo), "the logo window appears", "a mapped 642 x 482 window", "none",
                       {"no-logo": self.d.screenshot})
        types = prop(self.d, logo[0], "_NET_WM_WINDOW_TYPE")
        self.c.expect("_NET_WM_WINDOW_TYPE_SPLASH" in types, "the logo is a splash window",
                      "_NET_WM_WINDOW_TYPE_SPLASH", types.strip())

    def main_window(self):
        found = self.wait_for(lambda: [w for w in self.find(MAIN_CAPTION)
                                       if client_geometry(self.d, w)[2:4] == MAIN_CLIENT], 8)
        self.c.require(bool(found), "the main window appears", "a 1024 x 768 window 새싹 점프",
                       "none", {"no-main": self.d.screenshot})
        self.main = found[0]
        time.sleep(0.5)
        types = prop(self.d, self.main, "_NET_WM_WINDOW_TYPE")
        self.c.expect("_NET_WM_WINDOW_TYPE_NORMAL" in types, "the main window is a normal window",
                      "_NET_WM_WINDOW_TYPE_NORMAL", types.strip())
        transient = prop(self.d, self.main, "WM_TRANSIENT_FOR")
        self.c.expect("window id" not in transient, "the main window belongs to no other window",
                      "no WM_TRANSIENT_FOR", transient.strip())
        listed = client_list(self.d)
        state = prop(self.d, self.main, "_NET_WM_STATE")
        self.c.expect(self.main in listed and "SKIP_TASKBAR" not in state,
                      "the main window is listed for the taskbar and alt-tab",
                      "in _NET_CLIENT_LIST, without _NET_WM_STATE_SKIP_TASKBAR",
                      f"listed: {self.main in listed}; state: {state.strip()}")

        x, y, w, h = client_geometry(self.d, self.main)
        self.origin = (x, y)
        extents = frame_extents(self.d, self.main)
        if extents:
            left, right, top, bottom = extents
            outer_x, outer_y = x - left, y - top
            outer_w, outer_h = w + left + right, h + top + bottom
            want = ((session.SCREEN_WIDTH - outer_w) // 2, (session.SCREEN_HEIGHT - outer_h) // 2)
            self.c.expect(abs(outer_x - want[0]) <= 1 and abs(outer_y - want[1]) <= 1,
                          "the main window's frame is centred on the screen",
                          f"frame at {want}", f"frame at {(outer_x, outer_y)}, extents {extents}")
            self.c.expect(top > 0, "the main window has a title bar",
                          "a frame with a top edge", f"extents {extents}")

        # Minimising and getting back, as the taskbar does.
        self.d.xdotool("windowminimize", self.main)
        iconic = self.wait_for(lambda: wm_state(self.d, self.main) == "Iconic", 3)
        self.c.expect(iconic, "the main window can be minimised", "WM_STATE Iconic",
                      wm_state(self.d, self.main))
        self.d.xdotool("windowactivate", self.main, check=False)
        normal = self.wait_for(lambda: wm_state(self.d, self.main) == "Normal", 3)
        self.c.require(normal, "the minimised main window comes back when activated",
                       "WM_STATE Normal", wm_state(self.d, self.main),
                       {"after-activate": self.d.screenshot})
        time.sleep(0.5)
        self.alt_tab_back(self.main, "alt-tab brings the main window back from another program")

    def editor(self):
        self.click(self.origin, centre(STAGE_BOX_3), button=3)
        found = self.wait_for(lambda: self.find(EDITOR_CAPTION), 5)
        self.c.require(bool(found), "a right press on 3 opens the editor",
                       f"a window {EDITOR_CAPTION}", "none", {"no-editor": self.d.screenshot})
        editor = found[0]
        types = prop(self.d, editor, "_NET_WM_WINDOW_TYPE")
        self.c.expect("_NET_WM_WINDOW_TYPE_DIALOG" in types, "the editor is a dialog",
                      "_NET_WM_WINDOW_TYPE_DIALOG", types.strip())
        owner = window_ids(prop(self.d, editor, "WM_TRANSIENT_FOR"))
        self.c.expect(owner == [self.main], "the editor belongs to the main window",
                      f"WM_TRANSIENT_FOR {hex(self.main)}", str([hex(w) for w in owner]))
        focused = self.wait_for(lambda: active_window(self.d) == editor, 3)
        self.c.expect(focused, "the editor opens with the keyboard focus",
                      f"_NET_ACTIVE_WINDOW {hex(editor)}", hex(active_window(self.d) or 0),
                      {"editor-focus": self.d.screenshot})
        ex, ey, ew, eh = self.settled_geometry(editor)
        self.c.expect((ew, eh) == EDITOR_CLIENT, "the editor's client area is 517 x 413",
                      "517 x 413", f"{ew} x {eh}")

        # Typed at once, without a click: the focus is in the first word box.
        self.d.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.d.xdotool("type", "--delay", "60", TYPED_WORD)
        time.sleep(0.3)
        before = self.d.screenshot()
        self.keep("editor", before)

        # A click on the disabled main window must not bury the editor.
        self.click(self.origin, centre(START))
        time.sleep(0.8)
        after = self.d.screenshot()
        self.keep("editor-after-click-on-main", after)
        stacking = client_list(self.d, "_NET_CLIENT_LIST_STACKING")
        on_top = editor in stacking and self.main in stacking and \
            stacking.index(editor) > stacking.index(self.main)
        # Below the word boxes, where no caret blinks.
        band = (ex, ey + EDITOR_STILL_TOP, ew, eh - EDITOR_STILL_TOP)
        same = after.crop(*band).rgb == before.crop(*band).rgb
        self.c.expect(on_top and same, "the editor stays in front of the clicked main window",
                      "editor above the main window, its pixels unchanged",
                      f"above: {on_top}; pixels unchanged: {same}",
                      {"editor-buried": after})

        # Back from another program by alt-tab, or by the taskbar activating the
        # main window: either way the editor is what comes forward.
        self.alt_tab_back(editor, "alt-tab back to the game lands in the open editor")
        self.d.xdotool("windowactivate", self.main, check=False)
        forward = self.wait_for(lambda: active_window(self.d) == editor, 3)
        stacking = client_list(self.d, "_NET_CLIENT_LIST_STACKING")
        self.c.expect(forward and stacking.index(editor) > stacking.index(self.main),
                      "activating the main window brings the editor forward",
                      f"_NET_ACTIVE_WINDOW {hex(editor)}, above the main window",
                      hex(active_window(self.d) or 0), {"taskbar-activate": self.d.screenshot})

        self.click((ex, ey), centre(EDITOR_SAVE))
        closed = self.wait_for(lambda: not self.find(EDITOR_CAPTION), 5)
        self.c.expect(closed, "저장하기 closes the editor", "the editor gone", "still open")
        fields = STAGES[EDITED_STAGE].split(";")
        fields[1] = TYPED_WORD
        stages = list(STAGES)
        stages[EDITED_STAGE] = ";".join(fields)
        with open(self.p.stage_file, "rb") as f:
            actual = f.read()
        self.c.expect(actual == stage_file_bytes(stages),
                      "typing without a click lands in the first word box",
                      cp949(stages[EDITED_STAGE]), actual.split(b"\r\n")[EDITED_STAGE])

    def failed_save(self):
        # A folder in place of the stage file: the save cannot replace it.
        os.replace(self.p.stage_file, self.p.stage_file + ".kept")
        os.mkdir(self.p.stage_file)
        self.click(self.origin, centre(STAGE_BOX_3), button=3)
        found = self.wait_for(lambda: self.find(EDITOR_CAPTION), 5)
        self.c.require(bool(found), "the editor opens again", EDITOR_CAPTION, "none")
        self.wait_for(lambda: active_window(self.d) == found[0], 3)
        ex, ey, _, _ = self.settled_geometry(found[0])
        self.click((ex, ey), centre(EDITOR_SAVE))
        box = self.wait_for(lambda: [w for w in self.find(MAIN_CAPTION) if w != self.main], 5)
        time.sleep(0.5)
        shot = self.d.screenshot()
        self.keep("save-failure", shot)
        self.c.expect(bool(box), "a failed save shows a box titled 새싹 점프",
                      "a second window named 새싹 점프", "none", {"save-failure": shot})
        if box:
            active = self.wait_for(lambda: active_window(self.d) == box[0], 3)
            self.c.expect(active, "the failure box has the focus", hex(box[0]),
                          hex(active_window(self.d) or 0))
            self.d.xdotool("key", "Return")
            gone = self.wait_for(lambda: not [w for w in self.find(MAIN_CAPTION)
                                              if w != self.main], 3)
            self.c.expect(gone, "Enter closes the failure box", "the box gone", "still open")
        self.c.expect(bool(self.find(EDITOR_CAPTION)), "the editor stays open after a failed save",
                      "the editor still shown", "closed")
        os.rmdir(self.p.stage_file)
        os.replace(self.p.stage_file + ".kept", self.p.stage_file)

    def run(self):
        self.logo()
        self.main_window()
        self.editor()
        self.failed_save()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wm", required=True, choices=sorted(WINDOW_MANAGERS))
    parser.add_argument("--app-dir", required=True, help="folder of the built skyjump")
    parser.add_argument("--artifacts", required=True, help="where the screenshots go")
    args = parser.parse_args()

    checks = begin(args.artifacts)
    for name in ("Xvfb", "pulseaudio", "pactl", "xdotool", "xprop", "xwininfo", "xmessage",
                 WINDOW_MANAGERS[args.wm][0]):
        session.tool(name)

    with session.Desktop() as desktop:
        wm = WindowManager(desktop, args.wm, os.path.join(args.artifacts, "wm.log"))
        program = Program(desktop, args.app_dir, desktop.root)
        with open(program.stage_file, "wb") as f:
            f.write(stage_file_bytes(STAGES))

        def scenario():
            checks.require(wm.wait_ready(), f"{args.wm} starts", "a running window manager",
                           f"see {args.artifacts}/wm.log")
            Scenario(desktop, wm, program, checks, args.artifacts).run()

        play(checks, program, scenario, wm.stop)
    return summary(checks)


if __name__ == "__main__":
    sys.exit(main())
