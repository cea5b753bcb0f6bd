#!/usr/bin/env python3
"""Korean typed through a real input method framework, out of the box.

Qt 6 uses an input method only when QT_IM_MODULE names one, and desktops
often leave it unset. This starts a private session bus and IBus (with
ibus-hangul) or Fcitx 5 (with fcitx5-hangul), starts the built skyjump with
QT_IM_MODULE unset, types 2-set Hangul keys into the editor's first word box
and saves: the stage file must hold the Korean word, its last syllable
committed by the save.

Usage: e2e_input_method.py --framework ibus|fcitx5 --app-dir DIR --artifacts DIR
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402
from session import wait_for  # noqa: E402
from e2e_program import (EDITOR_SAVE, EDITOR_WORD0, MAIN_CLIENT, STAGE_BOX_3, STAGES,  # noqa: E402
                         Program, begin, centre, cp949, play, stage_file_bytes, summary)

EDITOR_CAPTION = "새싹 점프 3번 데이타 설정창"
EDITED_STAGE = 2
KEYS = "gksrmf"  # 2-set keys of 한글; the last syllable is still being composed at the save
WORD = "한글"

FCITX_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=hangul

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=hangul
Layout=

[GroupOrder]
0=Default
"""
FCITX_CONFIG = """[Behavior]
ActiveByDefault=True
"""


class Framework:
    """A session bus and an input method framework on the desktop's display."""

    def __init__(self, desktop, name, artifacts):
        self.desktop = desktop
        self.name = name
        self.artifacts = artifacts
        self.procs = []
        self.bus = None

    def spawn(self, args, log, **env):
        proc = subprocess.Popen(args, env=self.env(**env), stdin=subprocess.DEVNULL,
                                stdout=open(os.path.join(self.artifacts, log), "wb"),
                                stderr=subprocess.STDOUT, preexec_fn=session._die_with_parent)
        self.procs.append(proc)
        return proc

    def env(self, **extra):
        env = self.desktop.env(**extra)
        # ibus-hangul reads its starting mode from GSettings: a key file
        # shared by the setting below and the engine, with no dconf service.
        env["GSETTINGS_BACKEND"] = "keyfile"
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        return env

    def start(self):
        bus = subprocess.Popen([session.tool("dbus-daemon"), "--session", "--nofork",
                                "--print-address=1"], stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, preexec_fn=session._die_with_parent)
        self.procs.append(bus)
        self.bus = bus.stdout.readline().decode().strip()
        if self.name == "ibus":
            self._start_ibus()
        else:
            self._start_fcitx()

    def _start_ibus(self):
        subprocess.run([session.tool("gsettings"), "set", "org.freedesktop.ibus.engine.hangul",
                        "initial-input-mode", "hangul"], env=self.env(), check=False)
        self.spawn([session.tool("ibus-daemon"), "--xim", "--panel=disable"], "ibus.log")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if subprocess.run([session.tool("ibus"), "engine", "hangul"], env=self.env(),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                time.sleep(0.5)
                return
            time.sleep(0.3)
        raise RuntimeError(f"IBus did not start; see {self.artifacts}/ibus.log")

    def _start_fcitx(self):
        config = os.path.join(self.desktop.home, ".config", "fcitx5")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "profile"), "w") as f:
            f.write(FCITX_PROFILE)
        with open(os.path.join(config, "config"), "w") as f:
            f.write(FCITX_CONFIG)
        self.spawn([session.tool("fcitx5"), "--disable=wayland", "-r"], "fcitx5.log")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            names = subprocess.run([session.tool("dbus-send"), "--session", "--print-reply",
                                    "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus.ListNames"], env=self.env(),
                                   stdout=subprocess.PIPE, text=True).stdout
            if "org.fcitx.Fcitx5" in names:
                time.sleep(1.0)
                return
            time.sleep(0.3)
        raise RuntimeError(f"Fcitx 5 did not start; see {self.artifacts}/fcitx5.log")

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


class ImProgram(Program):
    """The program started the way a desktop starts it: no QT_IM_MODULE, no platform."""

    def __init__(self, framework, app_dir, work):
        super().__init__(framework.desktop, app_dir, work)
        self.framework = framework

    def start(self):
        env = self.framework.env()
        for name in ("QT_IM_MODULE", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        self.proc = subprocess.Popen([os.path.join(self.folder, "skyjump")], cwd=self.folder,
                                     env=env, stdin=subprocess.DEVNULL,
                                     stdout=open(self.log_path, "wb"), stderr=subprocess.STDOUT,
                                     preexec_fn=session._die_with_parent)
        return self.proc.pid


def scenario(desktop, program, checks, artifacts, framework):
    program.start()
    main = wait_for(lambda: [w for w in desktop.windows("--onlyvisible", "--name", "^새싹 점프$")
                             if desktop.geometry(w)[2:4] == MAIN_CLIENT], 10)
    checks.require(bool(main), "the main window appears", "a 1024 x 768 window", "none",
                   {"no-main": desktop.screenshot})
    origin = desktop.geometry(main[0])[:2]
    time.sleep(0.5)
    desktop.xdotool("mousemove", origin[0] + centre(STAGE_BOX_3)[0],
                    origin[1] + centre(STAGE_BOX_3)[1], "click", 3)
    editor = wait_for(lambda: desktop.windows("--onlyvisible", "--name", f"^{EDITOR_CAPTION}$"), 5)
    checks.require(bool(editor), "the editor opens", EDITOR_CAPTION, "none",
                   {"no-editor": desktop.screenshot})
    ex, ey = desktop.geometry(editor[0])[:2]
    time.sleep(0.5)
    desktop.xdotool("mousemove", ex + centre(EDITOR_WORD0)[0], ey + centre(EDITOR_WORD0)[1],
                    "click", 1)
    desktop.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
    time.sleep(0.3)
    desktop.xdotool("type", "--delay", "120", KEYS)
    time.sleep(0.5)
    typed = desktop.screenshot()
    typed.save_png(os.path.join(artifacts, f"{framework}-typed.png"))
    desktop.xdotool("mousemove", ex + centre(EDITOR_SAVE)[0], ey + centre(EDITOR_SAVE)[1],
                    "click", 1)
    wait_for(lambda: not desktop.windows("--onlyvisible", "--name", f"^{EDITOR_CAPTION}$"), 5)
    fields = STAGES[EDITED_STAGE].split(";")
    fields[1] = WORD
    stages = list(STAGES)
    stages[EDITED_STAGE] = ";".join(fields)
    with open(program.stage_file, "rb") as f:
        actual = f.read()
    line = actual.split(b"\r\n")[EDITED_STAGE] if b"\r\n" in actual else actual
    checks.expect(actual == stage_file_bytes(stages),
                  f"{framework}: 2-set keys {KEYS} typed with QT_IM_MODULE unset save {WORD}",
                  cp949(stages[EDITED_STAGE]).decode("cp949"),
                  line.decode("cp949", errors="replace"), {"typed": typed})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--framework", required=True, choices=("ibus", "fcitx5"))
    parser.add_argument("--app-dir", required=True, help="folder of the built skyjump")
    parser.add_argument("--artifacts", required=True, help="where the screenshots go")
    args = parser.parse_args()

    checks = begin(args.artifacts)
    for name in ("Xvfb", "xdotool", "dbus-daemon", "ibus-daemon" if args.framework == "ibus"
                 else "fcitx5"):
        session.tool(name)

    with session.Desktop() as desktop:
        framework = Framework(desktop, args.framework, args.artifacts)
        program = ImProgram(framework, args.app_dir, desktop.root)
        with open(program.stage_file, "wb") as f:
            f.write(stage_file_bytes(STAGES))

        def run():
            framework.start()
            scenario(desktop, program, checks, args.artifacts, args.framework)

        play(checks, program, run, framework.stop)
    return summary(checks)


if __name__ == "__main__":
    sys.exit(main())
