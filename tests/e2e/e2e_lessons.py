#!/usr/bin/env python3
"""End-to-end test of lessons as teachers make them, with the real program.

On a private Xvfb, with real keys, pointer and X clipboard:
- a word the stage file cannot hold (its separator typed, a character code
  page 949 lacks pasted) is refused with a message, and the editor and the
  stage file stay as they were;
- a spreadsheet row on the clipboard pastes into the editor's boxes, and the
  save writes it in code page 949;
- the main window's menu saves the lesson as a CSV file through Qt's save
  dialog, and Ctrl+O opens that file back through Qt's open dialog as a lesson;
- a CSV file dropped onto the main window (XDND) opens as the lesson, except
  during a round, when the menu's open item is greyed too;
- both kinds of CSV that Excel writes, named on the command line, play.

Screenshots of the menu and of every message are kept in the artifacts folder
to be looked at; those of failures are kept there too.

Usage: e2e_lessons.py --app-dir DIR --pictures DIR --artifacts DIR
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_program  # noqa: E402
import session  # noqa: E402
import xdnd  # noqa: E402
from e2e_program import (EDITOR_SAVE, EDITOR_WORD0, FIELD, GROUND_BAND, MAIN_CLIENT,  # noqa: E402
                         STAGE_BOX_3, START, STAGES, centre, cp949, stage_file_bytes)
from session import differing_pixels  # noqa: E402

CAPTION = "^새싹 점프$"  # the main window's and the messages' caption
EDITOR_CAPTION = "^새싹 점프 3번 데이타 설정창$"
EDITED_STAGE = 2
# The editor's answer box, Text1, in the editor's client area.
EDITOR_ANSWER = (36 + 166, 54 + 222, 247, 43)
UTF8_BOM = b"\xef\xbb\xbf"
HEADER = ["정답"] + [f"단어{i}" for i in range(1, 9)]

# Words the stage file cannot hold: its separator, typed, and a character
# that code page 949 lacks, pasted.
REFUSED_WORDS = [("separator", "typed", "ab;cd"), ("not-in-cp949", "pasted", "café")]
# A row as a spreadsheet puts it on the clipboard: ten cells, a line end after
# them. The answer and eight words fill the boxes; the tenth cell is left out.
PASTED_CELLS = ["봄", " 새싹 ", "꽃", "나비", "", "개나리", "", "", "진달래", "남는 칸"]
PASTED_LINE = "봄;새싹;꽃;나비;;개나리;;;진달래;"  # the words' spaces trimmed
TYPED_IN_COPY = "xyz"
DROPPED_SHEET = "여름.csv"
IGNORED_SHEET = "장마.csv"

# Both kinds of CSV that Excel saves, byte for byte: "CSV UTF-8" (a BOM, CR LF,
# quotes where a cell needs them) and Korean Excel's plain "CSV" (code page
# 949). Each with a header row, a comma and a quote inside quotes, and words
# with spaces around them.
SHEET_ROWS = [
    ['사과', '"빨간색, 초록색"', '과일', ' 나무 ', '백설공주', '달콤해요', '가을', '껍질', '씨앗'],
    ['앵무새', '"말하는 ""새"""', '깃털', '초록색', '부리', '날개', '새장', '흉내', '열대'],
    ['여름', '바다', '수박', '매미', '선풍기', '장마', '방학', '아이스크림', '땀'],
]
# The same lesson as stages: quotes undone, the words (not the answer) trimmed.
SHEET_STAGES = [
    "사과;빨간색, 초록색;과일;나무;백설공주;달콤해요;가을;껍질;씨앗;",
    '앵무새;말하는 "새";깃털;초록색;부리;날개;새장;흉내;열대;',
    "여름;바다;수박;매미;선풍기;장마;방학;아이스크림;땀;",
] + [";" * 9] * 7


def sheet_text(rows):
    return "".join(",".join(row) + "\r\n" for row in [HEADER] + rows)


SHEETS = [
    # (file name, bytes, a stage file already of its name, the stage file made)
    ("봄.csv", UTF8_BOM + sheet_text(SHEET_ROWS).encode("utf-8"), None, "봄.wpx"),
    ("가을.csv", cp949(sheet_text(SHEET_ROWS)), b"\xb0\xa1;\r\n", "가을 (2).wpx"),
    # A separator in row 3, column B: nothing is made, the usual stage file plays.
    ("겨울.csv", UTF8_BOM + sheet_text(SHEET_ROWS[:1] + [["눈", "a;b"]]).encode("utf-8"), None,
     None),
]


def with_stage(stages, index, line):
    changed = list(stages)
    changed[index] = line
    return changed


def sheet_of(stages):
    """What the program writes for "스프레드시트로 저장": a header, a row a stage."""
    def cell(value):
        if any(c in value for c in ',"\r\n'):
            return '"' + value.replace('"', '""') + '"'
        return value
    rows = [",".join(HEADER)] + [",".join(cell(v) for v in line.split(";")[:9]) for line in stages]
    return UTF8_BOM + "".join(row + "\r\n" for row in rows).encode("utf-8")


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as error:
        return f"(unreadable: {error})"


class Clipboard:
    """Text put on the X clipboard by xclip, which serves it until stopped."""

    def __init__(self, desktop):
        self.d = desktop
        self.proc = None

    def put(self, text):
        self.stop()
        self.proc = subprocess.Popen([session.tool("xclip"), "-selection", "clipboard", "-quiet",
                                      "-target", "UTF8_STRING"],
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, env=self.d.env(),
                                     preexec_fn=session._die_with_parent)
        self.proc.stdin.write(text.encode("utf-8"))
        self.proc.stdin.close()
        owned = session.wait_for(lambda: subprocess.run(
            [session.tool("xclip"), "-selection", "clipboard", "-o"], env=self.d.env(),
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout == text.encode("utf-8"), 5)
        if not owned:
            raise RuntimeError("xclip did not take the clipboard")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)
        self.proc = None


class Lessons:
    """One run of the program; each scenario below starts its own."""

    def __init__(self, desktop, program, checks, artifacts):
        self.d = desktop
        self.p = program
        self.c = checks
        self.artifacts = artifacts
        self.main = None
        self.main_window = None

    # ------------------------------------------------------------ helpers

    def keep(self, name, shot):
        """A screenshot kept for a person to look at."""
        shot.save_png(os.path.join(self.artifacts, f"{name}.png"))
        return shot

    def click(self, origin, point, button=1):
        self.d.xdotool("mousemove", origin[0] + point[0], origin[1] + point[1], "click", button)

    def key(self, *names):
        self.d.xdotool("key", "--clearmodifiers", *names)

    def type(self, text):
        self.d.xdotool("type", "--delay", "40", text)

    def window(self, name, size=None, timeout=8):
        """The first visible window so named (of that client size, if given), or None."""
        def find():
            for w in self.d.windows("--onlyvisible", "--name", name):
                try:
                    geo = self.d.geometry(w)
                except RuntimeError:
                    continue  # gone meanwhile
                if size is None or geo[2:4] == size:
                    return w, geo
            return None
        return session.wait_for(find, timeout)

    def message(self, name):
        """The message box over the main window: kept as a screenshot, then
        closed with Enter. Whether one showed."""
        def find():
            for w in self.d.windows("--onlyvisible", "--name", CAPTION):
                try:
                    if self.d.geometry(w)[2:4] != MAIN_CLIENT:
                        return w
                except RuntimeError:
                    pass
            return None
        box = session.wait_for(find, 5)
        if not box:
            self.c.expect(False, f"a message box shows ({name})",
                          f"a window captioned {CAPTION[1:-1]}", "none",
                          {f"no-{name}": self.d.screenshot})
            return False
        time.sleep(0.4)  # mapped; let it paint
        self.keep(name, self.d.screenshot())
        self.d.xdotool("windowfocus", "--sync", box, check=False)
        self.key("Return")
        gone = session.wait_for(lambda: box not in self.d.windows("--onlyvisible", "--name",
                                                                  CAPTION), 5)
        self.c.expect(gone, f"a message box shows and Enter closes it ({name})",
                      "the box gone after Enter", "still open",
                      {f"{name}-stays": self.d.screenshot})
        return gone

    def menu(self, name, *keys):
        """The main window's menu, opened by a right press on the play field,
        kept as a screenshot, then worked by the keys."""
        self.click(self.main, centre(FIELD), button=3)
        # The popup is the program's one window besides the main window.
        shown = session.wait_for(lambda: [w for w in self.d.windows(
            "--onlyvisible", "--classname", "^skyjump$") if w != self.main_window], 5)
        self.c.require(bool(shown), "a right press on the play field opens the menu",
                       "a popup window", "none", {f"no-{name}": self.d.screenshot})
        time.sleep(0.3)  # mapped; let it paint
        self.keep(name, self.d.screenshot())
        self.key(*keys)

    def field_band(self):
        shot = self.d.screenshot()
        top, bottom = GROUND_BAND
        return shot, shot.crop(self.main[0] + FIELD[0], self.main[1] + FIELD[1] + top, FIELD[2],
                               bottom - top)

    def start_main(self, arguments=()):
        self.p.start(arguments)
        found = self.window(CAPTION, MAIN_CLIENT, timeout=15)
        self.c.require(bool(found), "the main window appears",
                       "a 1024 x 768 window captioned 새싹 점프",
                       f"none (exit status {self.p.proc.poll()})", {"no-main": self.d.screenshot})
        self.main_window = found[0]
        self.main = found[1][:2]
        time.sleep(0.5)

    def plays(self, what):
        """START sets the runner going in the play field."""
        _, clean = self.field_band()
        self.click(self.main, centre(START))
        time.sleep(0.8)
        shot, band = self.field_band()
        rows = differing_pixels(band, clean)
        self.c.expect(max(rows) >= 10, f"{what}: START sets the runner going",
                      "changed pixels in the ground band", f"at most {max(rows)} in a row",
                      {"no-run": shot})

    def expect_file(self, path, expected, what, shots=None):
        actual = read(path)
        if actual == expected:
            return self.c.expect(True, what, "", "")
        if isinstance(actual, str):
            return self.c.expect(False, what, f"{len(expected)} bytes", actual, shots)
        # The first line that differs, in bytes and as text.
        want, got = expected.split(b"\r\n"), actual.split(b"\r\n")
        line = next(i for i in range(max(len(want), len(got)))
                    if i >= len(want) or i >= len(got) or want[i] != got[i])

        def shown(lines):
            if line >= len(lines):
                return "(none)"
            text = lines[line].decode("utf-8" if expected.startswith(UTF8_BOM) else "cp949",
                                      errors="replace")
            return f"{lines[line].hex(' ')} ({text})"
        return self.c.expect(False, what,
                             f"{len(expected)} bytes, CR LF line {line + 1}: {shown(want)}",
                             f"{len(actual)} bytes, CR LF line {line + 1}: {shown(got)}", shots)

    def open_editor(self):
        self.click(self.main, centre(STAGE_BOX_3), button=3)
        found = self.window(EDITOR_CAPTION, timeout=5)
        self.c.require(bool(found), "a right press on 3 opens the stage editor",
                       f"a window captioned {EDITOR_CAPTION[1:-1]}", "none",
                       {"no-editor": self.d.screenshot})
        return found[1][:2]

    def editor_open(self):
        return bool(self.d.windows("--onlyvisible", "--name", EDITOR_CAPTION))

    def file_dialog(self, caption, path, name):
        """Qt's file dialog so captioned: the path typed into its name box, then Enter."""
        found = self.window(f"^{caption}$", timeout=8)
        self.c.require(bool(found), f"Qt's dialog {caption} opens", "its window", "none",
                       {f"no-{name}-dialog": self.d.screenshot})
        time.sleep(0.5)  # the folder is read
        self.keep(f"{name}-dialog", self.d.screenshot())
        self.key("ctrl+a")
        self.type(path)
        time.sleep(0.3)
        self.key("Return")
        closed = session.wait_for(lambda: not self.d.windows("--onlyvisible", "--name",
                                                             f"^{caption}$"), 5)
        self.c.require(closed, f"Enter in {caption} closes it", "the dialog gone", "still open",
                       {f"{name}-dialog-stays": self.d.screenshot})

    # ------------------------------------------------------------ scenarios

    def editor_and_menu(self):
        """The stage file in the application folder: the editor's refusal and
        paste, then the spreadsheet save and open through the menu."""
        self.start_main()
        original = read(self.p.stage_file)

        # A word the stage file cannot hold is refused; nothing moves.
        editor = self.open_editor()
        clipboard = Clipboard(self.d)
        try:
            for name, how, word in REFUSED_WORDS:
                self.click(editor, centre(EDITOR_WORD0))
                self.key("ctrl+a", "BackSpace")
                if how == "typed":
                    self.type(word)
                else:
                    clipboard.put(word)
                    self.key("ctrl+v")
                self.click(editor, centre(EDITOR_SAVE))
                self.message(f"refused-{name}")
                self.c.expect(self.editor_open(),
                              f"{word} {how} is not saved: the editor stays open",
                              "the editor's window", "gone", {"editor-gone": self.d.screenshot})
                self.expect_file(self.p.stage_file, original,
                                 f"{word} {how} is not saved: the stage file is unchanged")

            # A spreadsheet row pasted into the answer box fills it and the words.
            clipboard.put("\t".join(PASTED_CELLS) + "\r\n")
            self.click(editor, centre(EDITOR_ANSWER))
            self.key("ctrl+v")
            self.message("pasted-cell-left-out")
            time.sleep(0.2)
            pasted = self.keep("pasted", self.d.screenshot())
        finally:
            clipboard.stop()
        self.click(editor, centre(EDITOR_SAVE))
        closed = session.wait_for(lambda: not self.editor_open(), 5)
        self.c.expect(closed, "the pasted row saves and the editor closes", "the editor gone",
                      "still open", {"pasted-not-saved": self.d.screenshot})
        stages = with_stage(STAGES, EDITED_STAGE, PASTED_LINE)
        self.expect_file(self.p.stage_file, stage_file_bytes(stages),
                         "the pasted row is saved as line 3, in code page 949 with CR LF",
                         {"pasted": pasted})

        # The menu on the play field saves the lesson as a spreadsheet.
        self.menu("menu", "Down", "Down", "Return")
        sheet = os.path.join(self.d.root, "sheets", "lesson copy.csv")
        os.makedirs(os.path.dirname(sheet))
        self.file_dialog("스프레드시트로 저장", sheet, "save")
        session.wait_for(lambda: os.path.exists(sheet), 3)
        self.expect_file(sheet, sheet_of(stages),
                         "스프레드시트로 저장 writes the lesson as UTF-8 CSV with a BOM")

        # Ctrl+O opens it back: a stage file of its name beside it, played and edited.
        self.d.xdotool("mousemove", self.main[0] + centre(FIELD)[0],
                       self.main[1] + centre(FIELD)[1])
        self.key("ctrl+o")
        self.file_dialog("수업 파일 열기", sheet, "open")
        made = os.path.splitext(sheet)[0] + ".wpx"
        session.wait_for(lambda: os.path.exists(made), 3)
        self.expect_file(made, stage_file_bytes(stages),
                         "the saved spreadsheet opens back as the same stage file beside it")
        editor = self.open_editor()
        self.click(editor, centre(EDITOR_WORD0))
        self.key("ctrl+a", "BackSpace")
        self.type(TYPED_IN_COPY)
        self.click(editor, centre(EDITOR_SAVE))
        session.wait_for(lambda: not self.editor_open(), 5)
        edited = PASTED_LINE.split(";")
        edited[1] = TYPED_IN_COPY
        self.expect_file(made, stage_file_bytes(with_stage(stages, EDITED_STAGE, ";".join(edited))),
                         "the editor then saves into the opened lesson")
        self.expect_file(self.p.stage_file, stage_file_bytes(stages),
                         "the stage file in the application folder stays as it was")

        # A spreadsheet dropped onto the play field opens as the lesson.
        dropped = os.path.join(os.path.dirname(sheet), DROPPED_SHEET)
        with open(dropped, "wb") as f:
            f.write(SHEETS[0][1])
        at = (self.main[0] + centre(FIELD)[0], self.main[1] + centre(FIELD)[1])
        outcome = xdnd.drop_files(self.d.display, self.main_window, at, [dropped])
        self.c.expect(outcome == "finished", "the main window takes a dropped CSV file",
                      "the drop accepted and finished", outcome)
        made = os.path.splitext(dropped)[0] + ".wpx"
        session.wait_for(lambda: os.path.exists(made), 3)
        self.expect_file(made, stage_file_bytes(SHEET_STAGES),
                         f"the dropped {DROPPED_SHEET} becomes a stage file beside it")
        self.plays("the dropped lesson")

        # While a round runs, the lesson stays: a drop is passed over and the
        # menu's first item is greyed, so Down first reaches the save.
        ignored = os.path.join(os.path.dirname(sheet), IGNORED_SHEET)
        with open(ignored, "wb") as f:
            f.write(SHEETS[0][1])
        xdnd.drop_files(self.d.display, self.main_window, at, [ignored])
        self.menu("menu-in-round", "Down", "Return")
        found = self.window("^스프레드시트로 저장$", timeout=5)
        self.c.expect(bool(found), "in a round the menu's 수업 파일 열기 is greyed",
                      "Down and Enter open the save dialog",
                      "no save dialog" + (" (the open dialog instead)"
                                          if self.window("^수업 파일 열기$", timeout=0) else ""),
                      {"menu-in-round": self.d.screenshot})
        self.key("Escape")
        made = os.path.splitext(ignored)[0] + ".wpx"
        self.c.expect(not os.path.exists(made), "in a round a dropped CSV file opens nothing",
                      f"no {os.path.basename(made)}", "made")

    def sheet_from_command_line(self, name, data, taken, made):
        """A CSV named on the command line becomes a stage file beside it and plays."""
        folder = os.path.join(self.d.root, "lessons")
        os.makedirs(folder)
        sheet = os.path.join(folder, name)
        with open(sheet, "wb") as f:
            f.write(data)
        plain = os.path.splitext(sheet)[0] + ".wpx"
        if taken is not None:
            with open(plain, "wb") as f:
                f.write(taken)
        self.start_main([sheet])
        if made is None:
            self.message(f"refused-{os.path.splitext(name)[0]}")
            left = sorted(os.listdir(folder))
            self.c.expect(left == [name],
                          f"{name}: a spreadsheet with an error makes no stage file",
                          f"only {name} in its folder", f"{left}")
            self.plays(f"{name}: the usual stage file")
            self.expect_file(self.p.stage_file, stage_file_bytes(STAGES),
                             f"{name}: the usual stage file is unchanged")
            return
        if taken is not None:
            self.message(f"named-{os.path.splitext(made)[0]}")
            self.expect_file(plain, taken, f"{name}: the stage file already there is left alone")
        self.expect_file(os.path.join(folder, made), stage_file_bytes(SHEET_STAGES),
                         f"{name}: {made} holds the lesson, ten CR LF lines in code page 949")
        self.plays(name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app-dir", required=True, help="folder of the built skyjump")
    parser.add_argument("--artifacts", required=True, help="where screenshots go")
    args = parser.parse_args()

    checks = e2e_program.begin(args.artifacts)
    session.require_desktop_tools("xclip")

    runs = [("the stage editor and the menu", lambda lessons: lessons.editor_and_menu())]
    for sheet in SHEETS:
        runs.append((f"{sheet[0]} on the command line",
                     lambda lessons, sheet=sheet: lessons.sheet_from_command_line(*sheet)))
    for heading, run in runs:
        print(f"# {heading}", flush=True)
        with session.Desktop() as desktop:
            program = e2e_program.Program(desktop, args.app_dir, desktop.root)
            with open(program.stage_file, "wb") as f:
                f.write(stage_file_bytes(STAGES))
            lessons = Lessons(desktop, program, checks, args.artifacts)
            e2e_program.play(checks, program, lambda: run(lessons), heading=heading)
    return e2e_program.summary(checks)


if __name__ == "__main__":
    sys.exit(main())
