#!/usr/bin/env python3
"""A short round with the installed game, as an ordinary user would play it.

Runs /usr/bin/skyjump (from the Debian package) on a private Xvfb and sound
server as the unprivileged user nobody, with HOME and XDG_DATA_HOME in a
temporary folder, and checks where the stage file lives:

1. First start: the logo, then the main window; the user's own stage file
   $XDG_DATA_HOME/skyjump/FF.wpx appears as a copy of the shipped one. A right
   click on stage 3 opens the editor; a typed word is saved into the user's file,
   and the application folder /usr/lib/skyjump is left exactly as installed.
2. The desktop entry's Exec line, with a stage file named relative to the current
   folder for %f: the game starts on that file and the editor's save lands in it,
   while the user's own file keeps the first round's edit.
3. The first round again as root, with HOME in a temporary folder and no
   XDG_DATA_HOME: root could write into /usr/lib/skyjump, but the package's
   marker file there tells the game it is installed, so root's edits go to
   ~/.local/share/skyjump/FF.wpx and the shipped FF.wpx stays as installed
   (the next upgrade would replace it).

Usage: package_round.py --pictures DIR --artifacts DIR
"""

import argparse
import os
import pwd
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import e2e_program  # noqa: E402
import session  # noqa: E402
from e2e_program import EDITOR_SAVE, EDITOR_WORD0, STAGE_BOX_3, centre, with_word  # noqa: E402

INSTALLED_APP = "/usr/lib/skyjump"
COMMAND = "/usr/bin/skyjump"
DESKTOP_ENTRY = "/usr/share/applications/skyjump.desktop"
USER = "nobody"
EDITED_STAGE = 2  # stage 3, the box the right click goes to
FIRST_WORD = "사과나무"
SECOND_WORD = "봄바람"


def folder_snapshot(folder):
    """Every file below folder with its bytes."""
    files = {}
    for parent, _dirs, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            with open(path, "rb") as f:
                files[path] = f.read()
    return files


def exec_command(entry_path, file_argument):
    """The desktop entry's Exec line as a launcher runs it with one file for %f."""
    exec_line = None
    with open(entry_path, encoding="utf-8") as f:
        in_entry = False
        for line in f:
            line = line.strip()
            if line.startswith("["):
                in_entry = line == "[Desktop Entry]"
            elif in_entry and line.startswith("Exec="):
                exec_line = line[len("Exec="):]
    if exec_line is None:
        raise RuntimeError(f"{entry_path} has no Exec line")
    words = []
    for word in shlex.split(exec_line):
        if word in ("%f", "%F", "%u", "%U"):
            words.append(file_argument)
        elif not (len(word) == 2 and word.startswith("%")):  # other field codes drop out
            words.append(word.replace("%%", "%"))
    return words


class InstalledProgram(e2e_program.Program):
    """The installed program started as an ordinary user with a command and folder of our choice."""

    def __init__(self, desktop, work, user, command, cwd, extra_env):
        self.desktop = desktop
        self.user = user
        self.command = command
        self.cwd = cwd
        self.extra_env = extra_env
        self.log_path = os.path.join(work, "program.log")
        self.stage_file = None
        self.proc = None

    def start(self):
        env = self.desktop.env(QT_QPA_PLATFORM="xcb", **self.extra_env)
        # The command is looked up on PATH as a launcher does: /usr/bin/skyjump.
        if os.sep not in self.command[0]:
            found = shutil.which(self.command[0], path=env["PATH"])
            if not found:
                raise RuntimeError(f"{self.command[0]} not on PATH")
            self.command = [found, *self.command[1:]]
        self.proc = subprocess.Popen(self.command, cwd=self.cwd, env=env,
                                     user=self.user.pw_uid, group=self.user.pw_gid, extra_groups=[],
                                     stdin=subprocess.DEVNULL, stdout=open(self.log_path, "ab"),
                                     stderr=subprocess.STDOUT,
                                     preexec_fn=session._die_with_parent)
        return self.proc.pid


class Round(e2e_program.Scenario):
    def edit_stage_3(self, word):
        """A right click on stage 3, the word typed into the first hint box, 저장하기."""
        self.click(self.main, centre(STAGE_BOX_3), button=3)
        caption = f"^새싹 점프 {EDITED_STAGE + 1}번 데이타 설정창$"
        found = self.wait_for(lambda: self.d.windows("--onlyvisible", "--name", caption), 5)
        self.c.require(bool(found), "a right click on stage 3 opens the editor",
                       f"a window captioned {caption[1:-1]}", "none",
                       {"no-editor": self.d.screenshot})
        ex, ey, _w, _h = self.d.geometry(found[0])
        self.click((ex, ey), centre(EDITOR_WORD0))
        self.d.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.d.xdotool("type", "--delay", "60", word)
        time.sleep(0.3)
        self.click((ex, ey), centre(EDITOR_SAVE))
        closed = self.wait_for(lambda: not self.d.windows("--onlyvisible", "--name", caption), 5)
        self.c.expect(closed, "저장하기 closes the editor", "the editor window gone", "still open",
                      {"editor-after-save": self.d.screenshot})

    def start(self):
        self.logo_then_main()
        self.main_window()


read = session.read_bytes
describe = session.describe_bytes


def first_round(desktop, checks, pictures, user, work, home, env, own, shipped, installed):
    """A user's first start: their own stage file own is made, and a save lands in it."""
    program = InstalledProgram(desktop, work, user, [COMMAND], home, env)
    game = Round(desktop, program, pictures, checks)
    try:
        game.start()
        copied = read(own)
        checks.expect(copied == shipped, "first start: the user's stage file is made",
                      f"{own} equal to {INSTALLED_APP}/FF.wpx ({describe(shipped)})",
                      describe(copied))
        game.edit_stage_3(FIRST_WORD)
        saved = read(own)
        expected = with_word(shipped, EDITED_STAGE, FIRST_WORD)
        checks.expect(saved == expected, "the save lands in the user's stage file",
                      f"{own}: stage 3's first hint word {FIRST_WORD}",
                      describe(saved) if saved != copied else "unchanged")
        game.end()
    except e2e_program.Abort:
        pass
    finally:
        program.stop()
        print(program.log(), end="") if checks.failures else None
    after = folder_snapshot(INSTALLED_APP)
    checks.expect(after == installed, f"{INSTALLED_APP} is left as installed",
                  "the same files with the same bytes",
                  f"changed: {sorted(set(after.items()) ^ set(installed.items()))[:3]}")
    return read(own)


def second_round(desktop, checks, pictures, user, work, home, data_home, own_before):
    own = os.path.join(data_home, "skyjump", "FF.wpx")
    folder = os.path.join(home, "class 3")  # a blank in the path, as users have
    os.makedirs(folder)
    named = os.path.join(folder, "봄.wpx")
    with open(named, "wb") as f:
        f.write(e2e_program.stage_file_bytes(e2e_program.STAGES))
    os.chown(folder, user.pw_uid, user.pw_gid)
    os.chown(named, user.pw_uid, user.pw_gid)

    command = exec_command(DESKTOP_ENTRY, "봄.wpx")
    checks.expect(command[:1] == ["skyjump"] and command[1:] == ["봄.wpx"],
                  "the desktop entry runs skyjump with the file", "skyjump 봄.wpx",
                  " ".join(command))
    program = InstalledProgram(desktop, work, user, command, folder,
                               {"HOME": home, "XDG_DATA_HOME": data_home})
    game = Round(desktop, program, pictures, checks)
    try:
        game.start()
        game.edit_stage_3(SECOND_WORD)
        saved = read(named)
        expected = with_word(e2e_program.stage_file_bytes(e2e_program.STAGES), EDITED_STAGE,
                             SECOND_WORD)
        checks.expect(saved == expected, "skyjump FILE: the save lands in that file",
                      f"{named}: stage 3's first hint word {SECOND_WORD}", describe(saved))
        game.end()
    except e2e_program.Abort:
        pass
    finally:
        program.stop()
        print(program.log(), end="") if checks.failures else None
    kept = read(own)
    checks.expect(kept == own_before and kept is not None,
                  "the user's own stage file keeps the first round's edit",
                  f"{own} as the first round left it", describe(kept))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pictures", required=True, help="assets/pictures of the source tree")
    parser.add_argument("--artifacts", required=True, help="where failing screenshots go")
    args = parser.parse_args()
    checks = e2e_program.begin(args.artifacts)
    for name in ("Xvfb", "pulseaudio", "pactl", "xdotool", "iconv"):
        session.tool(name)
    if os.geteuid() != 0:
        raise SystemExit("run as root: the game is started as the user nobody")
    user = pwd.getpwnam(USER)
    shipped = read(os.path.join(INSTALLED_APP, "FF.wpx"))
    installed = folder_snapshot(INSTALLED_APP)

    # The user's folders, owned by the user; XDG_DATA_HOME does not exist yet.
    work = tempfile.mkdtemp(prefix="skyjump-package-")
    try:
        os.chmod(work, 0o755)
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "run")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
            os.chown(folder, user.pw_uid, user.pw_gid)
        data_home = os.path.join(home, "data")
        root_home = os.path.join(work, "root home")
        os.makedirs(root_home, mode=0o700)
        with session.Desktop() as desktop:
            # The user's program reaches the sound server through the desktop's folders.
            os.chmod(desktop.root, 0o711)
            os.chmod(desktop.pulse_dir, 0o711)
            desktop.runtime_dir = runtime
            own = first_round(desktop, checks, args.pictures, user, work, home,
                              {"HOME": home, "XDG_DATA_HOME": data_home},
                              os.path.join(data_home, "skyjump", "FF.wpx"), shipped, installed)
            second_round(desktop, checks, args.pictures, user, work, home, data_home, own)
            # Root, who may write /usr/lib/skyjump, without XDG_DATA_HOME.
            print("== as root", flush=True)
            first_round(desktop, checks, args.pictures, pwd.getpwuid(0), work, root_home,
                        {"HOME": root_home},
                        os.path.join(root_home, ".local", "share", "skyjump", "FF.wpx"),
                        shipped, installed)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return e2e_program.summary(checks)


if __name__ == "__main__":
    sys.exit(main())
