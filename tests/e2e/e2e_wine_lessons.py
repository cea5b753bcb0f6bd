#!/usr/bin/env python3
"""End-to-end test under Wine of lessons as teachers make them.

Runs the built skyjump.exe on a private Xvfb under Wine, without the host's
fonts, as tests/e2e/e2e_wine.py does, and meets it as a teacher would:

- Excel's "CSV UTF-8" (a BOM, a row naming the columns, quoted cells) named
  on the command line opens as the lesson: its .wpx, made beside it, holds
  exactly the stage file the rows make. In its stage editor, "ab;cd" typed
  into the first word box is refused with a message, the editor stays open
  and the file keeps every byte. Spreadsheet rows with tabs put on the X
  clipboard (Wine hands it to Windows) and pasted into the last word box by
  Shift+Insert and by the box's own menu tell what was left out; one pasted
  with Ctrl+V into the answer box fills the answer and the eight words, the
  cell left over is told, and the save writes exactly that line. A right press on the play field
  shows the main window's menu; "스프레드시트로 저장…" asks for a name in the
  system's save dialog and writes the lesson as UTF-8 CSV with a BOM; Ctrl+O
  and that file's path in the open dialog give the same lesson back.
- Korean Excel's plain "CSV" (code page 949) opens the same way where a .wpx
  of its name exists already: the next free name is used and told, and the
  existing file is left alone. Spreadsheets dragged as a file manager drags
  them (XDND, which Wine turns into WM_DROPFILES) and dropped on the main
  window: one with a ";" in a cell opens nothing and the message names the
  row and column; the UTF-8 one becomes the lesson, and the lesson plays.

The first runs in the Korean locale (code page 949), the second in Wine's
default one (1252). Screenshots of the menu, the dialogs and the messages
are kept in the artifacts folder for a person to look at; failing ones too.

Usage: e2e_wine_lessons.py [--app-dir build-win64/app] [--artifacts DIR] [--locale ...]
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_program  # noqa: E402
import e2e_wine  # noqa: E402
import session  # noqa: E402
import wine_session  # noqa: E402
import xprobe  # noqa: E402
from e2e_program import (EDITOR_CLIENT, EDITOR_SAVE, EDITOR_WORD0, END, FIELD,  # noqa: E402
                         MAIN_CLIENT, STAGE_BOX_3, STAGES, centre, cp949, stage_file_bytes)
from e2e_wine import PROGRAM_TITLE, WineProgram, client_of  # noqa: E402

# The editor's answer box (Text1) and last word box, in its client area.
EDITOR_ANSWER = (36 + 166, 54 + 222, 247, 43)
EDITOR_WORD7 = (36 + 226, 54 + 156, 187, 29)
# Typing ASCII needs no change of the keyboard map: Wine keeps up quickly.
ASCII_TYPING_DELAY_MS = 40
HEADER = ["정답"] + [f"단어{i}" for i in range(1, 9)]
STAGE_COUNT = 10
# Rows as a teacher keeps them; missing rows are empty stages. Cells with a
# comma and a quote are quoted in the file; spaces around a word go.
SPRING_ROWS = [
    ["봄", "개나리", "진달래", "하나, 둘", "새싹", "소풍", "나비", "벚꽃", "황사"],
    ["비", '큰 "우산"', "장화", "구름", "천둥", "번개", "웅덩이", "무지개", "우비"],
    ["여름", " 바다 ", "수박", "매미", "선풍기", "장마", "방학", "아이스크림", "땀"],
]
AUTUMN_ROWS = [
    ["가을", "단풍", "낙엽", "똠얌꿍", "추석", "송편", "밤", "힣", "허수아비"],
    ["사과", "빨간색", "과일", "나무"],
]
# A row copied from a spreadsheet: the answer, eight words, one cell too many.
PASTED_ROW = ["여름 방학", "바다", "  수박 ", "매미", "선풍기", "장마", "똠얌꿍", "아이스크림",
              "땀", "남는 칸"]
# The stage lines the program writes of them: each cell closed by ";", the
# words without their outer spaces, missing cells empty.
SPRING_LINES = [
    "봄;개나리;진달래;하나, 둘;새싹;소풍;나비;벚꽃;황사;",
    '비;큰 "우산";장화;구름;천둥;번개;웅덩이;무지개;우비;',
    "여름;바다;수박;매미;선풍기;장마;방학;아이스크림;땀;",
]
AUTUMN_LINES = [
    "가을;단풍;낙엽;똠얌꿍;추석;송편;밤;힣;허수아비;",
    "사과;빨간색;과일;나무;;;;;;",
]
PASTED_LINE = "여름 방학;바다;수박;매미;선풍기;장마;똠얌꿍;아이스크림;땀;"
EMPTY_LINE = ";;;;;;;;;"
SEMICOLON_WORD = "ab;cd"
SPRING_SHEET = "봄 학기.csv"
# A spreadsheet whose second row's third cell (C) holds the stage file's separator.
BAD_SHEET = "틀린 수업.csv"
BAD_ROWS = [["봄", "개나리"], ["비", "우산", "a;b"]]
SAVED_SHEET_NAME = "lesson copy"
MENU_AREA = (260, 110)  # below and right of the pointer, where the menu opens
EDITED_STAGE = 2


def lesson_bytes(lines):
    """The stage file of these stage lines, the missing stages empty."""
    return stage_file_bytes(list(lines) + [EMPTY_LINE] * (STAGE_COUNT - len(lines)))


def csv_cell(cell):
    if any(c in cell for c in ',"\r\n'):
        return '"' + cell.replace('"', '""') + '"'
    return cell


def csv_text(rows):
    return "".join(",".join(csv_cell(c) for c in row) + "\r\n" for row in rows)


def sheet_of(stage_bytes):
    """The CSV "스프레드시트로 저장" writes of a stage file: UTF-8 with a BOM,
    the column names, a row a stage."""
    lines = stage_bytes.decode("cp949").split("\r\n")[:STAGE_COUNT]
    rows = [(line.split(";") + [""] * 9)[:9] for line in lines]
    return b"\xef\xbb\xbf" + csv_text([HEADER] + rows).encode("utf-8")


class Clipboard:
    """Text offered as the X CLIPBOARD selection by xclip, until stopped."""

    def __init__(self, desktop, text):
        self.proc = subprocess.Popen(
            [session.tool("xclip"), "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING",
             "-i"], env=desktop.env(), stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=session._die_with_parent)
        self.proc.stdin.write(text.encode("utf-8"))
        self.proc.stdin.close()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()


class LessonScenario(e2e_wine.WineScenario):
    """The program started with a spreadsheet; see the module's notes."""

    def type_mixed(self, text):
        """Types ASCII quickly and other characters slowly (see type_text)."""
        for run in re.findall(r"[ -~]+|[^ -~]+", text):
            if run.isascii():
                self.d.xdotool("type", "--delay", str(ASCII_TYPING_DELAY_MS), run)
            else:
                self.type_text(run)

    def main_windows(self):
        """Shown windows of the program around the main window's client area."""
        return [w for w in self.window_named(PROGRAM_TITLE)
                if client_of(self.d.geometry(w), MAIN_CLIENT)]

    def wait_main(self, what):
        found = session.wait_for(self.main_windows, e2e_wine.MAIN_WAIT_S)
        self.c.require(bool(found), what, "the main window around a 1024 x 768 client area",
                       f"none (exit status {self.p.proc.poll()}; log {self.p.log()!r})",
                       {"no-main-window": self.d.screenshot})
        self.main_window_id = found[0]
        self.main = client_of(self.d.geometry(found[0]), MAIN_CLIENT)[:2]
        time.sleep(0.5)

    def message(self, what, shot_name, before):
        """Waits for a message box besides the windows in before; keeps a
        picture of it, and closes it with Return (OK is its default button)."""
        boxes = session.wait_for(lambda: set(self.window_named(PROGRAM_TITLE)) - before, 5)
        if not self.c.expect(bool(boxes), what, f"a new window captioned {PROGRAM_TITLE}", "none",
                             {shot_name: self.d.screenshot}):
            return
        box = sorted(boxes)[0]
        time.sleep(0.3)
        x, y, w, h = self.d.geometry(box)
        self.keep(shot_name, self.d.screenshot().crop(x, y, w, h))
        self.c.expect(w < EDITOR_CLIENT[0] * 2 and h < EDITOR_CLIENT[1],
                      f"{what}: a small box", "smaller than the windows", f"{w} x {h}")
        self.d.xdotool("key", "Return")
        self.c.expect(bool(session.wait_for(
            lambda: box not in self.window_named(PROGRAM_TITLE), 5)),
            f"{what}: Return closes it", "the box gone", "still shown",
            {f"{shot_name}-after-return": self.d.screenshot})

    def expect_file(self, what, path, expected, shots=None):
        data = session.wait_for(lambda: os.path.exists(path) and open(path, "rb").read(), 5)
        data = data or b""
        self.c.expect(data == expected, what, f"{len(expected)} bytes: {expected[:200]!r}",
                      f"{len(data)} bytes: {data[:200]!r}" if os.path.exists(path)
                      else "no such file", shots)
        return data

    def open_editor(self):
        self.click(self.main, centre(STAGE_BOX_3), button=3)
        caption = f"{PROGRAM_TITLE} {EDITED_STAGE + 1}번 데이타 설정창"
        found = session.wait_for(lambda: self.window_named(caption), 5)
        self.c.require(bool(found), "a right press on 3 opens the lesson's stage editor",
                       f"a window captioned {caption}", "none", {"no-editor": self.d.screenshot})
        client = client_of(self.d.geometry(found[0]), EDITOR_CLIENT)
        self.c.require(client is not None, "the editor's client area is 517 x 413",
                       "a frame around 517 x 413", f"{self.d.geometry(found[0])}")
        return caption, client[:2]

    def refused_semicolon(self, caption, editor, lesson):
        before_bytes = open(lesson, "rb").read()
        self.click(editor, centre(EDITOR_WORD0))
        self.d.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.type_mixed(SEMICOLON_WORD)
        time.sleep(0.3)
        before = set(self.window_named(PROGRAM_TITLE))
        self.click(editor, centre(EDITOR_SAVE))
        self.message(f'saving "{SEMICOLON_WORD}" shows a message', "semicolon-message", before)
        self.c.expect(bool(self.window_named(caption)), "the refused save keeps the editor open",
                      "the editor still shown", "gone", {"semicolon-editor": self.d.screenshot})
        self.c.expect(open(lesson, "rb").read() == before_bytes,
                      "the refused save leaves the lesson's file as it was",
                      f"{len(before_bytes)} bytes unchanged", "changed")

    def paste(self, editor, how, box, text, shot_name):
        """Puts text on the X clipboard and pastes it into a box of the
        editor; a message must tell what was left out."""
        clipboard = Clipboard(self.d, text)
        try:
            time.sleep(0.3)
            self.click(editor, centre(box))
            before = set(self.window_named(PROGRAM_TITLE))
            if how == "the box's menu":
                # The system's edit menu; P is its paste item's key.
                self.click(editor, centre(box), button=3)
                time.sleep(0.5)
                self.d.xdotool("key", "p")
            else:
                self.d.xdotool("key", "--clearmodifiers", how)
            self.message(f"a row pasted by {how} with cells left over tells so", shot_name,
                         before)
        finally:
            clipboard.stop()

    def pasted_row(self, caption, editor, lesson, stage_lines):
        # Into the last word box, where one cell fits.
        self.paste(editor, "shift+Insert", EDITOR_WORD7, "사과\t배\r\n감\r\n",
                   "paste-rows-message")
        self.paste(editor, "the box's menu", EDITOR_WORD7, "포도\t귤", "paste-menu-message")
        # Into the answer box, the first in the file's order.
        self.paste(editor, "ctrl+v", EDITOR_ANSWER, "\t".join(PASTED_ROW) + "\r\n",
                   "paste-message")
        time.sleep(0.3)
        pasted = self.d.screenshot()
        self.keep("editor-pasted", pasted.crop(*editor, *EDITOR_CLIENT))
        self.click(editor, centre(EDITOR_SAVE))
        closed = session.wait_for(lambda: not self.window_named(caption), 5)
        self.c.expect(closed, "저장하기 closes the editor after the paste", "the editor gone",
                      "still open", {"paste-save": self.d.screenshot})
        lines = list(stage_lines)
        lines[EDITED_STAGE] = PASTED_LINE
        expected = lesson_bytes(lines)
        actual = open(lesson, "rb").read()
        line = actual.split(b"\r\n")[EDITED_STAGE] if b"\r\n" in actual else actual
        self.c.expect(actual == expected,
                      "the pasted row fills the answer and the eight words, saved byte for byte",
                      f"line 3 {cp949(PASTED_LINE).hex(' ')} "
                      f"({PASTED_LINE}), the rest unchanged",
                      f"line 3 {line.hex(' ')} ({line.decode('cp949', errors='replace')}); "
                      f"{len(actual)} bytes, expected {len(expected)}", {"pasted": pasted})
        return actual

    def menu_save_sheet(self, lesson_bytes_now):
        fx, fy = self.main[0] + FIELD[0] + 200, self.main[1] + FIELD[1] + 200
        self.d.xdotool("mousemove", fx, fy)
        time.sleep(0.2)
        area = (fx, fy, *MENU_AREA)
        quiet = self.d.screenshot().crop(*area)
        self.d.xdotool("click", 3)
        shown = session.wait_for(lambda: max(session.differing_pixels(
            self.d.screenshot().crop(*area), quiet)) > 50, 5)
        time.sleep(0.3)
        shot = self.d.screenshot()
        self.keep("menu", shot.crop(fx - 20, fy - 20, MENU_AREA[0] + 40, MENU_AREA[1] + 40))
        self.c.require(shown, "a right press on the play field opens the menu",
                       "the menu drawn at the pointer", "nothing changed", {"no-menu": shot})
        # The second item.
        self.d.xdotool("key", "Down", "Down", "Return")
        title = "스프레드시트로 저장"
        found = session.wait_for(lambda: self.window_named(title), 10)
        self.c.require(bool(found), "스프레드시트로 저장… opens the save dialog",
                       f"a window captioned {title}", "none", {"no-save-dialog": self.d.screenshot})
        time.sleep(0.5)
        x, y, w, h = self.d.geometry(found[0])
        self.keep("save-dialog", self.d.screenshot().crop(x, y, w, h))
        self.d.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.type_mixed(SAVED_SHEET_NAME)
        self.d.xdotool("key", "Return")
        sheet = os.path.join(self.p.folder, SAVED_SHEET_NAME + ".csv")
        self.expect_file("the save dialog's name gets the lesson as UTF-8 CSV with a BOM", sheet,
                         sheet_of(lesson_bytes_now), {"sheet-saved": self.d.screenshot})
        self.c.expect(bool(session.wait_for(lambda: not self.window_named(title), 5)),
                      "the save dialog closes", "gone", "still shown",
                      {"save-dialog-left": self.d.screenshot})
        return sheet

    def open_sheet(self, sheet, lesson_bytes_now):
        self.d.xdotool("key", "--clearmodifiers", "ctrl+o")
        title = "수업 파일 열기"
        found = session.wait_for(lambda: self.window_named(title), 10)
        self.c.require(bool(found), "Ctrl+O opens the open dialog", f"a window captioned {title}",
                       "none", {"no-open-dialog": self.d.screenshot})
        time.sleep(0.5)
        x, y, w, h = self.d.geometry(found[0])
        self.keep("open-dialog", self.d.screenshot().crop(x, y, w, h))
        self.d.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.type_mixed(wine_session.windows_path(sheet))
        self.d.xdotool("key", "Return")
        made = os.path.splitext(sheet)[0] + ".wpx"
        self.expect_file("the saved spreadsheet opens back into the same lesson", made,
                         lesson_bytes_now, {"reopened": self.d.screenshot})

    def drop(self, name):
        """A file dragged from a file manager and dropped on the play field."""
        sheet = os.path.join(self.p.folder, name)
        x, y = self.main[0] + FIELD[0] + 200, self.main[1] + FIELD[1] + 200
        with xprobe.wait_for_display(self.d.display) as display:
            accepted, finished = xprobe.FileDrag(display, [sheet]).drop(self.main_window_id, x, y)
        self.c.expect(accepted and finished, f"the main window takes {name} dropped on it",
                      "XdndStatus accepting it, then XdndFinished",
                      f"accepted {accepted}, finished {finished}", {"drop": self.d.screenshot})
        return os.path.splitext(sheet)[0] + ".wpx"

    def dropped_sheets(self):
        """A spreadsheet with an error opens nothing and says where; a good one
        becomes the lesson."""
        before = set(self.main_windows())
        made = self.drop(BAD_SHEET)
        self.message(f"the dropped {BAD_SHEET} opens nothing and names its first bad cell",
                     "bad-sheet-message", before)
        self.c.expect(not os.path.exists(made), f"no .wpx is made of {BAD_SHEET}",
                      "no such file", "made")
        made = self.drop(SPRING_SHEET)
        self.expect_file(f"the dropped {SPRING_SHEET} becomes its .wpx, byte for byte", made,
                         lesson_bytes(SPRING_LINES), {"dropped": self.d.screenshot})

    def end_program(self):
        self.click(self.main, centre(END))
        e2e_wine.expect_exit(self.c, self.d, self.p.proc, "END ends the program",
                             "exit status 0 within 5 s", "lesson-end")

    def run_excel_utf8(self):
        """The UTF-8 spreadsheet: open, edit, paste, menu, save as CSV, reopen."""
        lesson = os.path.join(self.p.folder, "봄 학기.wpx")
        self.p.start()
        self.wait_main("skyjump.exe \"봄 학기.csv\" opens the main window")
        self.keep("utf8-main", self.d.screenshot())
        self.expect_file("Excel's CSV UTF-8 becomes 봄 학기.wpx beside it, byte for byte", lesson,
                         lesson_bytes(SPRING_LINES))
        caption, editor = self.open_editor()
        self.refused_semicolon(caption, editor, lesson)
        now = self.pasted_row(caption, editor, lesson, SPRING_LINES)
        sheet = self.menu_save_sheet(now)
        self.open_sheet(sheet, now)
        self.end_program()

    def run_excel_cp949(self):
        """The code page 949 spreadsheet where its .wpx name is taken."""
        taken = os.path.join(self.p.folder, "가을.wpx")
        taken_bytes = stage_file_bytes(STAGES)
        with open(taken, "wb") as f:
            f.write(taken_bytes)
        self.p.start()
        self.wait_main("skyjump.exe Z:\\...\\가을.csv opens the main window")
        before = set(self.main_windows())
        self.message("the lesson's new name is told", "next-name-message", before)
        self.expect_file("Korean Excel's CSV becomes \"가을 (2).wpx\", byte for byte",
                         os.path.join(self.p.folder, "가을 (2).wpx"), lesson_bytes(AUTUMN_LINES))
        self.c.expect(open(taken, "rb").read() == taken_bytes, "the existing 가을.wpx is untouched",
                      f"{len(taken_bytes)} bytes as written", "changed")
        self.dropped_sheets()
        # It plays: the runner starts on the field.
        time.sleep(0.3)
        self.clean_field = self.field(self.d.screenshot())
        self.start_run()
        self.end_program()


def write_fixtures(folder):
    """The spreadsheets, two as Excel writes them, in the application folder."""
    utf8 = b"\xef\xbb\xbf" + csv_text([HEADER] + SPRING_ROWS).encode("utf-8")
    with open(os.path.join(folder, "봄 학기.csv"), "wb") as f:
        f.write(utf8)
    with open(os.path.join(folder, "가을.csv"), "wb") as f:
        f.write(cp949(csv_text([HEADER] + AUTUMN_ROWS)))
    with open(os.path.join(folder, BAD_SHEET), "wb") as f:
        f.write(csv_text(BAD_ROWS).encode("utf-8"))


CASES = [
    # (locale, name, how the spreadsheet is named on the command line, scenario step)
    ("korean", "excel-utf8", lambda folder: ["봄 학기.csv"], LessonScenario.run_excel_utf8),
    ("default", "excel-cp949",
     lambda folder: [wine_session.windows_path(os.path.join(folder, "가을.csv"))],
     LessonScenario.run_excel_cp949),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app-dir", default=os.path.join(e2e_wine.BUILD_DIR, "app"))
    parser.add_argument("--pictures", default=os.path.join(e2e_wine.ROOT, "assets", "pictures"))
    parser.add_argument("--artifacts",
                        default=os.path.join(e2e_wine.BUILD_DIR, "e2e-lessons-artifacts"))
    parser.add_argument("--prefix",
                        default=os.path.join(e2e_wine.BUILD_DIR, "wine-prefix-own-fonts"))
    parser.add_argument("--locales-dir", default=os.path.join(e2e_wine.BUILD_DIR, "locales"))
    parser.add_argument("--only", choices=[name for _, name, _, _ in CASES])
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.app_dir, "skyjump.exe")):
        print(f"no skyjump.exe in {args.app_dir}: nothing to test", file=sys.stderr)
        return 1
    for name in ("Xvfb", "pulseaudio", "pactl", "xdotool", "xclip", "iconv"):
        session.tool(name)
    checks = e2e_program.begin(args.artifacts)
    for locale, name, arguments, step in CASES:
        if args.only and name != args.only:
            continue
        print(f"== under Wine, locale {locale}: {name}", flush=True)
        before = len(checks.failures)
        with session.Desktop() as desktop, \
                wine_session.WineSession(desktop, args.prefix, args.locales_dir, locale,
                                         host_fonts=False) as wine:
            program = WineProgram(wine, args.app_dir, desktop.root,
                                  e2e_wine.APP_FOLDERS[locale])
            with open(program.stage_file, "wb") as f:
                f.write(stage_file_bytes(STAGES))
            write_fixtures(program.folder)
            program.args = arguments(program.folder)
            scenario = LessonScenario(desktop, program, args.pictures, checks)
            e2e_program.play(checks, program, lambda: step(scenario), wine.stop_server,
                             program.release, heading=name)
        checks.failures[before:] = [f"{what} ({name})" for what in checks.failures[before:]]
    return e2e_program.summary(checks)


if __name__ == "__main__":
    sys.exit(main())
