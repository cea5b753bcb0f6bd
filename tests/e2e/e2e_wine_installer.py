#!/usr/bin/env python3
"""The Windows installer under Wine, as a teacher meets it.

On a private Xvfb, in a Wine prefix of its own in the Korean locale (code page
949), with the host's fonts (a Korean Windows has Korean fonts for the
installer's own texts):

0. The installer's version resource: the game's Korean name and the build's
   version.
1. An older version of the installer (made here from the same script and
   files), run silently (/S), puts the program's files, and the marker of an
   installed game, into %LOCALAPPDATA%\\Programs\\Skyjump, byte for byte as
   built; a Start-menu shortcut 새싹 점프; the Apps entry under HKCU's Uninstall
   key; and the .wpx association in HKCU\\Software\\Classes.
2. The first start of the installed game makes %APPDATA%\\Skyjump\\FF.wpx from
   the shipped file, and the editor's save lands there; the installed folder
   stays as installed.
3. A .wpx file opened by the association's command: the game plays and edits
   that file, and the user's own file keeps its edit.
4. The build's installer over the older installed copy, through its pages
   without /S (screenshots of every page are kept in the artifacts folder for a
   person to look at): the program's files are replaced, the Apps entry shows
   the new version, the user's file is kept.
5. The silent uninstall: the program, the shortcut, the association and the
   registry entries go; of everything the installer and the game made, only
   the user's %APPDATA%\\Skyjump\\FF.wpx stays.

Usage: e2e_wine_installer.py [--installer build-win64/Skyjump-setup-x64.exe]
                             [--artifacts build-win64/installer-artifacts]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_program  # noqa: E402
import session  # noqa: E402
import wine_session  # noqa: E402
from e2e_program import EDITED_STAGE, EDITOR_CLIENT, EDITOR_SAVE, EDITOR_WORD0, centre  # noqa: E402
from e2e_wine import PROGRAM_TITLE, WineScenario, client_of  # noqa: E402
from session import mean_difference  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD_DIR = os.path.join(ROOT, "build-win64")
SHIPPED_STAGES = os.path.join(ROOT, "assets", "stages", "FF.wpx")
NSIS_SCRIPT = os.path.join(ROOT, "packaging", "windows", "skyjump.nsi")
UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Skyjump"
CLASSES = "HKCU\\Software\\Classes"
STAGE_PROGID = "Skyjump.StageFile"
SHORTCUT_NAME = "새싹 점프.lnk"
UNINSTALLER = "uninstall.exe"
MARKER = "installed.txt"
INSTALLER_CAPTION = "새싹 점프 설치"
# Words typed into stage 3's first hint box: the user's own file, then a named one.
OWN_WORD = "봄비"
NAMED_WORD = "꽃잎"
# Generous: Wine starts each installer and uninstaller from cold.
SETUP_SECONDS = 60
# The version of an older installer made from the same script, to upgrade from.
OLDER_VERSION = "0.9"
# The wizard picture of the installer's first and last pages, in its window.
WIZARD_SIDE = (20, 60, 150, 250)


read = session.read_bytes
describe = session.describe_bytes


def files_below(folder):
    """Every file and folder below folder, relative to it."""
    found = set()
    for parent, dirs, names in os.walk(folder):
        for name in dirs + names:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


def installed_files(files_script):
    """The installer's files as the build listed them: {name in the folder: source}."""
    with open(files_script, encoding="utf-8") as f:
        return {name: source for name, source in
                re.findall(r'File "/oname=([^"]+)" "([^"]+)"', f.read())}


def project_version(build_dir):
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
        found = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M)
    return found.group(1) if found else None


def version_strings(exe):
    """The string values of a program's version resource, {key: value}: each is a
    UTF-16 key ending in a zero, zeros up to a 4-byte boundary, and a UTF-16 value
    ending in a zero."""
    data = read(exe) or b""
    found = {}
    for key in ("ProductName", "FileDescription", "FileVersion", "ProductVersion",
                "LegalCopyright", "CompanyName"):
        at = data.find(key.encode("utf-16-le") + b"\0\0")
        if at < 0:
            continue
        start = at + 2 * len(key) + 2
        start += (-start) % 4
        end = start
        while data[end:end + 2] not in (b"\0\0", b""):
            end += 2
        found[key] = data[start:end].decode("utf-16-le", errors="replace")
    return found


class Prefix:
    """The Wine prefix's user folders and commands, for one WineSession."""

    def __init__(self, wine):
        self.wine = wine
        # Wine's own programs make no menu entries or file types on the host.
        self.overrides = "mscoree,mshtml=;winemenubuilder.exe=d"
        folders = self.run("cmd", "/c", "echo %LOCALAPPDATA%^|%APPDATA%^|%TEMP%").stdout.strip()
        local, roaming, temporary = folders.split("|")
        self.local = self.unix(local)
        self.roaming = self.unix(roaming)
        self.temporary = self.unix(temporary)
        self.user_root = os.path.dirname(os.path.dirname(self.local))
        self.install_dir = os.path.join(self.local, "Programs", "Skyjump")
        self.own_stage_file = os.path.join(self.roaming, "Skyjump", "FF.wpx")
        # A teacher's folder for the lesson files, with a blank and Korean in its name.
        self.lesson_folder = os.path.join(self.user_root, "3반 수업")
        self.shortcut = os.path.join(self.roaming, "Microsoft", "Windows", "Start Menu",
                                     "Programs", SHORTCUT_NAME)

    def unix(self, windows_path):
        """A C: path of the prefix as a Linux path."""
        drive, rest = windows_path.split(":", 1)
        if drive.upper() != "C":
            raise ValueError(f"not on drive C: {windows_path}")
        return os.path.join(self.wine.prefix, "drive_c", *[p for p in rest.split("\\") if p])

    def windows(self, unix_path):
        """A Linux path inside the prefix's drive C as Windows names it."""
        relative = os.path.relpath(unix_path, os.path.join(self.wine.prefix, "drive_c"))
        return "C:\\" + relative.replace("/", "\\")

    def env(self, **extra):
        return self.wine.env(WINEDLLOVERRIDES=self.overrides, **extra)

    def run(self, *args, timeout=SETUP_SECONDS):
        """A Windows program run to its end; its output decoded in the session's code page."""
        result = subprocess.run([wine_session.WINE, *args], env=self.env(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=timeout)
        result.stdout = result.stdout.decode(f"cp{self.wine.code_page}", errors="replace")
        return result

    def start(self, *args, cwd=None, log_path=None):
        out = open(log_path, "ab") if log_path else subprocess.DEVNULL
        return subprocess.Popen([wine_session.WINE, *args], cwd=cwd or self.wine.prefix,
                                env=self.env(), stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, preexec_fn=session._die_with_parent)

    def registry(self, key):
        """The values of a registry key as {name: (type, data)} ("" for the default), or
        None when there is no such key."""
        result = self.run("reg", "query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            parts = re.split(r" {4}", line.strip(), maxsplit=2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                # The default value's name is in brackets, in the locale's language.
                name = "" if re.fullmatch(r"\(.*\)", parts[0]) else parts[0]
                values[name] = (parts[1], parts[2] if len(parts) > 2 else "")
        return values

    def forget_skyjump(self):
        """Everything an earlier, interrupted run may have left: files, shortcut, keys."""
        for folder in (self.install_dir, os.path.dirname(self.own_stage_file),
                       self.lesson_folder):
            shutil.rmtree(folder, ignore_errors=True)
        if os.path.exists(self.shortcut):
            os.remove(self.shortcut)
        for key in (UNINSTALL_KEY, f"{CLASSES}\\{STAGE_PROGID}", f"{CLASSES}\\.wpx"):
            self.run("reg", "delete", key, "/f")


class InstalledProgram(e2e_program.Program):
    """The installed game, or a command the registry names, started under Wine."""

    def __init__(self, prefix, work, command, stage_file):
        self.prefix = prefix
        self.wine = prefix.wine
        self.command = command
        self.stage_file = stage_file
        self.log_path = os.path.join(work, "program.log")
        self.proc = None

    def start(self):
        self.proc = self.prefix.start(*self.command, cwd=self.prefix.install_dir,
                                      log_path=self.log_path)
        return self.proc.pid

    # The editor's full-disk case belongs to the portable game's test.
    has_full_disk_case = False

    def fill_disk(self):
        return False

    def free_disk(self):
        pass

    def release(self):
        pass


class InstalledScenario(WineScenario):
    def edit_stage_3(self, word):
        """A right click on stage 3, the word typed into the first hint box, 저장하기."""
        self.click(self.main, centre(e2e_program.STAGE_BOX_3), button=3)
        caption = f"{PROGRAM_TITLE} {EDITED_STAGE + 1}번 데이타 설정창"
        found = session.wait_for(lambda: self.window_named(caption), 5)
        self.c.require(bool(found), "a right click on stage 3 opens the editor",
                       f"a window captioned {caption}", "none", {"no-editor": self.d.screenshot})
        client = client_of(self.d.geometry(found[0]), EDITOR_CLIENT)
        self.c.require(client is not None, "the editor's client area is found",
                       "a frame around 517 x 413", f"{self.d.geometry(found[0])}")
        self.click(client[:2], centre(EDITOR_WORD0))
        self.d.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.type_text(word)
        time.sleep(0.3)
        self.click(client[:2], centre(EDITOR_SAVE))
        closed = session.wait_for(lambda: not self.window_named(caption), 5)
        self.c.expect(closed, "저장하기 closes the editor", "the editor window gone", "still open",
                      {"editor-after-save": self.d.screenshot})


class Installer:
    def __init__(self, args, desktop, prefix, checks):
        self.args = args
        self.d = desktop
        self.prefix = prefix
        self.c = checks
        self.files = installed_files(args.files_script)
        self.version = project_version(os.path.dirname(os.path.abspath(args.installer)))
        self.arch = re.search(r"-(x64|x86)\.exe$", args.installer).group(1)

    def make_older_installer(self, work):
        """The same installer as an older version: the build's files, another version."""
        older = os.path.join(work, f"Skyjump-setup-{OLDER_VERSION}.exe")
        subprocess.run([session.tool("makensis"), "-V2", "-INPUTCHARSET", "UTF8",
                        f"-DVERSION={OLDER_VERSION}", f"-DVI_VERSION={OLDER_VERSION}.0.0",
                        f"-DARCH={self.arch}", f"-DFILES={self.args.files_script}",
                        f"-DOUTFILE={older}", NSIS_SCRIPT], check=True, stdin=subprocess.DEVNULL)
        return older

    def installer_window(self):
        # Each page may add its own words to the caption.
        found = self.d.windows("--onlyvisible", "--name", f"^{INSTALLER_CAPTION}")
        return found[0] if found else None

    def window_picture(self):
        """The installer's window as on the screen, or None."""
        window = self.installer_window()
        return self.d.screenshot().crop(*self.d.geometry(window)) if window else None

    def keep_window(self, page):
        """Keeps the installer's window for a person to look at; the picture."""
        picture = self.window_picture()
        if picture:
            picture.save_png(os.path.join(self.c.artifacts, f"installer-{page}.png"))
        return picture

    def check_version_resource(self):
        strings = version_strings(self.args.installer)
        expected = {"ProductName": PROGRAM_TITLE, "FileVersion": self.version,
                    "ProductVersion": self.version}
        self.c.expect(all(strings.get(k) == v for k, v in expected.items())
                      and strings.get("FileDescription") and strings.get("LegalCopyright"),
                      "the installer's version resource names the game and its version",
                      f"{expected}, a description and a copyright", f"{strings}")

    def install_silently(self, what, installer):
        result = self.prefix.run(wine_session.windows_path(installer), "/S")
        self.c.require(result.returncode == 0, f"{what}: the installer run with /S succeeds",
                       "exit status 0", f"exit status {result.returncode}")

    def check_files(self, what):
        inside = files_below(self.prefix.install_dir) if os.path.isdir(
            self.prefix.install_dir) else set()
        expected = set(self.files) | {UNINSTALLER}
        self.c.expect(inside == expected, f"{what}: the program's folder holds its files",
                      f"{sorted(expected)} in {self.prefix.install_dir}",
                      f"missing {sorted(expected - inside)}, extra {sorted(inside - expected)}")
        differing = [name for name, source in self.files.items()
                     if read(os.path.join(self.prefix.install_dir, name)) != read(source)]
        self.c.expect(not differing, f"{what}: each installed file is the built one",
                      "the same bytes as the build's files", f"differing: {differing}")

    def check_registered(self, what, version):
        install_dir = self.prefix.windows(self.prefix.install_dir)
        exe = f"{install_dir}\\skyjump.exe"
        uninstaller = f"{install_dir}\\{UNINSTALLER}"
        entry = self.prefix.registry(UNINSTALL_KEY) or {}
        size_kb = sum(os.path.getsize(os.path.join(self.prefix.install_dir, n))
                      for n in files_below(self.prefix.install_dir)) // 1024
        expected = {
            "DisplayName": ("REG_SZ", PROGRAM_TITLE),
            "DisplayVersion": ("REG_SZ", version),
            "DisplayIcon": ("REG_SZ", f"{exe},0"),
            "InstallLocation": ("REG_SZ", install_dir),
            "UninstallString": ("REG_SZ", f'"{uninstaller}"'),
            "QuietUninstallString": ("REG_SZ", f'"{uninstaller}" /S'),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
        }
        wrong = {name: entry.get(name) for name, value in expected.items()
                 if entry.get(name) != value}
        self.c.expect(not wrong, f"{what}: the Apps entry names the program",
                      f"{UNINSTALL_KEY} with {expected}", f"wrong or missing: {wrong}")
        publisher = entry.get("Publisher", ("", ""))[1]
        estimated = entry.get("EstimatedSize", ("", "0x0"))[1]
        self.c.expect(bool(publisher) and abs(int(estimated, 16) - size_kb) <= len(self.files) + 1,
                      f"{what}: the Apps entry has a publisher and the size",
                      f"a publisher, EstimatedSize about {size_kb} KB",
                      f"publisher {publisher!r}, EstimatedSize {estimated}", measured=True)

        extension = self.prefix.registry(f"{CLASSES}\\.wpx") or {}
        command = (self.prefix.registry(f"{CLASSES}\\{STAGE_PROGID}\\shell\\open\\command")
                   or {}).get("")
        icon = (self.prefix.registry(f"{CLASSES}\\{STAGE_PROGID}\\DefaultIcon") or {}).get("")
        self.c.expect(extension.get("") == ("REG_SZ", STAGE_PROGID)
                      and command == ("REG_SZ", f'"{exe}" "%1"')
                      and icon == ("REG_SZ", f"{exe},0"),
                      f"{what}: .wpx opens with the game, with its icon",
                      f'.wpx = {STAGE_PROGID}, open = "{exe}" "%1", icon {exe},0',
                      f".wpx {extension.get('')}, open {command}, icon {icon}")

        shortcut = read(self.prefix.shortcut)
        self.c.expect(shortcut is not None and "skyjump.exe".encode("utf-16-le") in shortcut,
                      f"{what}: a Start-menu shortcut 새싹 점프 starts the game",
                      f"{self.prefix.shortcut} naming skyjump.exe", describe(shortcut))

    def first_start(self, work, shipped):
        """The installed game's first start: the user's own stage file, and a save into it."""
        exe = os.path.join(self.prefix.install_dir, "skyjump.exe")
        program = InstalledProgram(self.prefix, work, [exe], self.prefix.own_stage_file)
        scenario = InstalledScenario(self.d, program, self.args.pictures, self.c)
        before = {name: read(os.path.join(self.prefix.install_dir, name)) for name in self.files}

        def run():
            scenario.logo_then_main()
            scenario.main_window()
            made = read(self.prefix.own_stage_file)
            self.c.expect(made == shipped, "first start: the user's stage file is made",
                          f"{self.prefix.own_stage_file}, a copy of the shipped FF.wpx "
                          f"({describe(shipped)})", describe(made))
            scenario.edit_stage_3(OWN_WORD)
            saved = read(self.prefix.own_stage_file)
            self.c.expect(saved == e2e_program.with_word(shipped, EDITED_STAGE, OWN_WORD),
                          "the save lands in the user's stage file",
                          f"stage 3's first hint word {OWN_WORD} in {self.prefix.own_stage_file}",
                          describe(saved))
            scenario.end()
        e2e_program.play(self.c, program, run, heading="first start")
        after = {name: read(os.path.join(self.prefix.install_dir, name)) for name in self.files}
        changed = [name for name in self.files if after[name] != before[name]]
        self.c.expect(not changed, "the installed folder stays as installed",
                      "every installed file unchanged", f"changed: {changed}")

    def open_stage_file(self, work):
        """A stage file opened as a double click opens it: the association's command."""
        folder = self.prefix.lesson_folder
        lesson = os.path.join(folder, "봄 소풍.wpx")
        os.makedirs(folder, exist_ok=True)
        original = e2e_program.stage_file_bytes(e2e_program.STAGES)
        with open(lesson, "wb") as f:
            f.write(original)
        own_before = read(self.prefix.own_stage_file)
        command = (self.prefix.registry(f"{CLASSES}\\{STAGE_PROGID}\\shell\\open\\command")
                   or {}).get("", ("", ""))[1]
        words = re.findall(r'"([^"]*)"', command)
        self.c.require(len(words) == 2 and words[1] == "%1",
                       "the association's command names the program and the file",
                       '"...\\skyjump.exe" "%1"', command)
        program = InstalledProgram(self.prefix, work,
                                   [self.prefix.unix(words[0]), self.prefix.windows(lesson)],
                                   lesson)
        scenario = InstalledScenario(self.d, program, self.args.pictures, self.c)

        def run():
            scenario.logo_then_main()
            scenario.main_window()
            scenario.edit_stage_3(NAMED_WORD)
            saved = read(lesson)
            self.c.expect(saved == e2e_program.with_word(original, EDITED_STAGE, NAMED_WORD),
                          "skyjump.exe FILE.wpx: the save lands in that file",
                          f"stage 3's first hint word {NAMED_WORD} in {lesson}", describe(saved))
            scenario.end()
        e2e_program.play(self.c, program, run, heading="a stage file on the command line")
        own = read(self.prefix.own_stage_file)
        self.c.expect(own == own_before, "the user's own stage file keeps its edit",
                      describe(own_before), describe(own))
        shutil.rmtree(folder)

    def install_through_pages(self, work):
        """The installer without /S over the installed copy: each page shown and kept."""
        proc = self.prefix.start(wine_session.windows_path(self.args.installer),
                                 log_path=os.path.join(work, "installer.log"))

        def side(picture):
            return picture.crop(*WIZARD_SIDE) if picture else None

        def next_page():
            # 다음, 설치 and 마침 are each page's default button: Return presses it.
            x, y, w, _h = self.d.geometry(self.installer_window())
            self.d.xdotool("mousemove", x + w // 2, y + 5, "click", 1)
            self.d.xdotool("key", "Return")
            time.sleep(1.5)
        try:
            found = session.wait_for(self.installer_window, 20)
            self.c.require(bool(found), "the installer shows its first page",
                           f"a window captioned {INSTALLER_CAPTION}", "none",
                           {"installer-start": self.d.screenshot})
            time.sleep(1.0)
            welcome = self.keep_window("welcome")
            next_page()
            folder = self.keep_window("folder")
            self.c.expect(welcome and folder and mean_difference(side(welcome), side(folder)) > 20,
                          "다음 leads from the welcome page to the folder page",
                          "the wizard picture gone", "the same picture",
                          {"installer-folder": self.d.screenshot})
            next_page()
            # The finish page shows the welcome page's picture again once the files are in.
            finished = session.wait_for(lambda: (lambda now: now is not None and mean_difference(
                side(now), side(welcome)) < 2)(self.window_picture()), SETUP_SECONDS, step=0.5)
            self.c.require(finished, "설치 installs and shows the finish page",
                           "the wizard picture again", "not within the time",
                           {"installer-finish": self.d.screenshot})
            self.keep_window("finish")
            # Untick "start the game", then 마침.
            self.d.xdotool("key", "space")
            time.sleep(0.3)
            self.keep_window("finish-unticked")
            next_page()
            status = proc.wait(SETUP_SECONDS)
            self.c.expect(status == 0, "the installer ends after 마침", "exit status 0",
                          f"exit status {status}")
        except subprocess.TimeoutExpired:
            self.c.expect(False, "the installer ends after 마침", "exit status 0", "still running",
                          {"installer-stuck": self.d.screenshot})
        finally:
            if proc.poll() is None:
                proc.kill()

    def uninstall_silently(self):
        quiet = (self.prefix.registry(UNINSTALL_KEY) or {}).get("QuietUninstallString")
        self.c.require(quiet is not None, "the Apps entry has a quiet uninstall command",
                       "QuietUninstallString", "none")
        words = re.findall(r'"([^"]*)"|(\S+)', quiet[1])
        args = [a or b for a, b in words]
        # The uninstaller copies itself away and ends at once; its copy does the work.
        self.prefix.run(*args)
        gone = session.wait_for(lambda: not os.path.exists(self.prefix.install_dir)
                                and self.prefix.registry(UNINSTALL_KEY) is None, SETUP_SECONDS,
                                step=0.5)
        self.c.expect(gone, "the silent uninstall removes the program and its Apps entry",
                      f"no {self.prefix.install_dir}, no {UNINSTALL_KEY}",
                      f"folder holds {sorted(files_below(self.prefix.install_dir))}"
                      if os.path.exists(self.prefix.install_dir) else "the key is still there")
        left = {key: self.prefix.registry(key) for key in (
            f"{CLASSES}\\.wpx", f"{CLASSES}\\{STAGE_PROGID}")}
        self.c.expect(all(v is None for v in left.values()),
                      "the uninstall removes the .wpx association", "neither key", f"{left}")
        self.c.expect(not os.path.exists(self.prefix.shortcut),
                      "the uninstall removes the Start-menu shortcut",
                      f"no {self.prefix.shortcut}", "still there")


def user_files(prefix):
    """Everything in the user's folders but the temporary folder, where the uninstaller
    runs from a copy of itself that Windows deletes at the next start."""
    temporary = os.path.relpath(prefix.temporary, prefix.user_root)
    return {p for p in files_below(prefix.user_root)
            if p != temporary and not p.startswith(temporary + os.sep)}


def run(args, checks):
    shipped = read(SHIPPED_STAGES)
    with session.Desktop() as desktop, \
            wine_session.WineSession(desktop, args.prefix, args.locales_dir, "korean") as wine:
        prefix = Prefix(wine)
        prefix.forget_skyjump()
        before = user_files(prefix)
        installer = Installer(args, desktop, prefix, checks)
        work = desktop.root
        try:
            installer.check_version_resource()
            installer.install_silently(f"install of {OLDER_VERSION}",
                                       installer.make_older_installer(work))
            installer.check_files(f"install of {OLDER_VERSION}")
            installer.check_registered(f"install of {OLDER_VERSION}", OLDER_VERSION)
            installer.first_start(work, shipped)
            installer.open_stage_file(work)
            own = read(prefix.own_stage_file)

            # The upgrade to the build's version; the older program made to differ from the
            # new one, so that its replacement shows.
            with open(os.path.join(prefix.install_dir, "skyjump.exe"), "ab") as f:
                f.write(b"an older version")
            installer.install_through_pages(work)
            installer.check_files(f"upgrade to {installer.version}")
            installer.check_registered(f"upgrade to {installer.version}", installer.version)
            kept = read(prefix.own_stage_file)
            checks.expect(kept == own and kept is not None,
                          "the upgrade keeps the user's stage file", describe(own), describe(kept))

            installer.uninstall_silently()
            after = user_files(prefix)
            own_relative = os.path.relpath(prefix.own_stage_file, prefix.user_root)
            expected = {own_relative, os.path.dirname(own_relative)}
            # %LOCALAPPDATA%\Programs is the per-user programs folder that every
            # such installer shares, so an uninstall leaves it, even when the
            # install was the one that made it (a new prefix has none).
            programs = os.path.relpath(os.path.dirname(prefix.install_dir), prefix.user_root)
            if programs not in before:
                after.discard(programs)
            checks.expect(after - before == expected and before - after == set(),
                          "after the uninstall only the user's stage file is left",
                          f"new since before the install: {sorted(expected)}",
                          f"new {sorted(after - before)}, gone {sorted(before - after)}")
            kept = read(prefix.own_stage_file)
            checks.expect(kept == own, "the uninstall keeps the user's stage file",
                          describe(own), describe(kept))
        except e2e_program.Abort:
            pass
        finally:
            prefix.forget_skyjump()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--installer", default=os.path.join(BUILD_DIR, "Skyjump-setup-x64.exe"))
    parser.add_argument("--files-script", default=os.path.join(
        BUILD_DIR, "packaging", "windows", "installer_files.nsh"),
        help="the build's list of the installer's files")
    parser.add_argument("--pictures", default=os.path.join(ROOT, "assets", "pictures"))
    parser.add_argument("--artifacts", default=os.path.join(BUILD_DIR, "installer-artifacts"))
    # A prefix of its own, which the installer may change, with the host's fonts.
    parser.add_argument("--prefix", default=os.path.join(BUILD_DIR, "wine-prefix-installer"))
    parser.add_argument("--locales-dir", default=os.path.join(BUILD_DIR, "locales"))
    args = parser.parse_args()
    if not os.path.isfile(args.installer):
        print(f"no {args.installer}: nothing to test", file=sys.stderr)
        return 1
    session.require_desktop_tools()
    checks = e2e_program.begin(args.artifacts)
    run(args, checks)
    return e2e_program.summary(checks)


if __name__ == "__main__":
    sys.exit(main())
