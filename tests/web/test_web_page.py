#!/usr/bin/python3
"""The page as a player meets it, in headless Chromium: the logo, then the
main window filling the page; START, the jump and both panels; the editor,
opened by a right press or a long press, typing Korean through the input
method and saving the stage file as code page 949 with CR LF; sharp at a
device pixel ratio of 2; the page's storage and a lesson in its address.

Usage: test_web_page.py --page build-web --failures DIR [--views DIR] [unittest args]
A failed test leaves screenshots of its pages in the failures folder.
"""

import argparse
import base64
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ARGS = None
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SHIPPED_STAGE_FILE = os.path.join(REPO, "assets", "stages", "FF.wpx")
STORED_STAGE_FILE = "/home/web_user/.local/share/skyjump/FF.wpx"

MAIN_CAPTION = "새싹 점프"
EDITOR_CAPTION = "새싹 점프 {}번 데이타 설정창"
SAVE_CAPTION = "저장하기"

# The forms' client sizes and the places of what the tests press, in form
# pixels as the forms are designed.
MAIN_WIDTH = 1024
EDITOR_WIDTH = 517
START = (752, 78, 203, 63)
JUMP = (750, 152, 203, 63)
SHOW_ANSWER = (750, 262, 203, 63)
SHOW_SCORE = (746, 396, 203, 63)
RIGHT_COLUMN = (746, 78, 209, 499)
FIELD = (58, 56, 681, 566)
ANSWER_BOX = (316, 472, 353, 85)  # the answer on the answer panel
STAGE_BOX_LEFT = (70, 152, 242, 328, 420)
STAGE_BOX_TOP, STAGE_BOX_SIZE = 636, (59, 63)
FIRST_WORD_BOX = (50, 74, 187, 29)  # Word(0), inside the editor's frame

# How long something that should not happen is given to happen: long enough
# for several of the game's 50 ms ticks even on a busy machine; a slower
# machine can only make such a check pass.
QUIET_S = 1.5
# A finger held this long is a long press (the page takes 0.6 s); a tap is
# let go at once.
LONG_PRESS_HOLD_S = 1.5

VIEW_SIZES = ((1280, 800), (1920, 1080), (800, 1280))

# Content-Security-Policy directives that Chromium, Firefox and WebKit all
# know; WebKit logs any other as an error at every start.
KNOWN_CSP_DIRECTIVES = {
    "default-src", "script-src", "style-src", "img-src", "connect-src", "font-src",
    "media-src", "object-src", "frame-src", "child-src", "worker-src", "base-uri",
    "form-action", "upgrade-insecure-requests",
}

# The text of the message box over the page (not its title), once there is one.
MESSAGE_TEXT = "(() => { const m = document.querySelector('.sky-modal .sky-dialog-text'); return m && m.textContent; })()"


def centre(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


def stage_box(index):
    return (STAGE_BOX_LEFT[index], STAGE_BOX_TOP, *STAGE_BOX_SIZE)


def stage_lines(data):
    """The lines of a stage file as the game reads them: a line ends at CR
    (with a LF right after it), the last needs no end."""
    lines, line, i = [], bytearray(), 0
    while i < len(data):
        if data[i] == 0x0D:
            lines.append(bytes(line))
            line = bytearray()
            if i + 1 < len(data) and data[i + 1] == 0x0A:
                i += 1
        else:
            line.append(data[i])
        i += 1
    if line:
        lines.append(bytes(line))
    return lines


def with_line(original, stage, line):
    """The stage file after the editor saved stage as line: the ten stage
    lines, each ending in CR LF, with only that one changed."""
    lines = (stage_lines(original) + [b""] * 10)[:10]
    lines[stage] = line.encode("cp949")
    return b"".join(old + b"\r\n" for old in lines)


def base64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


class WebPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = cdp.StaticServer(ARGS.page)
        cls.browser = cdp.Browser()
        with open(os.path.join(HERE, "page_probe.js"), encoding="utf-8") as f:
            cls.probe = f.read()
        with open(SHIPPED_STAGE_FILE, "rb") as f:
            cls.shipped = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def setUp(self):
        self.pages = []

    def run(self, result=None):
        # The pages stay open until the test's outcome is known, so that a
        # failure can keep what they showed.
        result = result or self.defaultTestResult()
        problems = len(result.failures) + len(result.errors)
        try:
            return super().run(result)
        finally:
            if len(result.failures) + len(result.errors) > problems:
                self.keep_failure_shots()
            for page in self.pages:
                page.close()

    def keep_failure_shots(self):
        os.makedirs(ARGS.failures, exist_ok=True)
        for n, page in enumerate(self.pages):
            path = os.path.join(ARGS.failures, f"{self.id().split('.')[-1]}-{n}.png")
            try:
                page.screenshot(path)
                print(f"\nscreenshot of the failed page: {path}", file=sys.stderr)
            except Exception as e:  # the page may be what failed
                print(f"\nno screenshot of page {n}: {e}", file=sys.stderr)
            for line in page.log[-40:]:
                print(f"  page {n} {line}", file=sys.stderr)

    # --- Pages ---

    def open_page(self, width=1280, height=800, dpr=1.0, touch=False, context=None, fragment=""):
        """A page of the game in a context of its own (or the one given),
        once its main window is in front."""
        page = self.browser.new_page(context or self.browser.new_context(), width, height, dpr, touch)
        self.pages.append(page)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=self.probe)
        page.navigate(self.server.url("index.html") + fragment)
        if not fragment:
            self.wait_main(page)
        return page

    def open_page_with_storage(self, context=None):
        page = self.open_page(context=context)
        self.assert_hook(page, "storage", "the page keeps no files")
        return page

    def wait_main(self, page):
        page.wait_for(
            f"document.title === {MAIN_CAPTION!r} && __e2e.win({MAIN_CAPTION!r}) !== null",
            what="the main window in front")

    def assert_hook(self, page, name, meaning):
        """Fails unless the page's scripts have Module.sky.NAME: every page
        build has it, so its absence is a broken build, not a missing feature."""
        page.wait_for("typeof Module === 'object' && Module.sky !== undefined", what="the page's scripts")
        if not page.eval(f"Module.sky.{name} !== undefined"):
            self.fail(f"{meaning}: no Module.sky.{name} on the page (is toolkit/web/js/{name}.js in the build?)")

    def page_point(self, page, caption, form_width, rect):
        """The centre of a form rectangle on the page."""
        x, y = centre(rect)
        return page.eval(f"__e2e.pagePoint(__e2e.win({caption!r}), {form_width}, {x}, {y})")

    def press(self, page, caption, form_width, rect, button="left"):
        page.mouse(*self.page_point(page, caption, form_width, rect), button)

    def touch(self, page, rect, hold_s):
        page.touch_press(*self.page_point(page, MAIN_CAPTION, MAIN_WIDTH, rect), hold_s)

    @staticmethod
    def hash_of(rect):
        """JavaScript for the digest of a rectangle of the main window's canvas."""
        return f"__e2e.regionHash(__e2e.win({MAIN_CAPTION!r}), {MAIN_WIDTH}, {', '.join(map(str, rect))})"

    def main_hash(self, page, rect):
        return page.eval(self.hash_of(rect))

    def wait_change(self, page, rect, before, what):
        page.wait_for(f"{self.hash_of(rect)} !== {before!r}", what=what)

    def assert_field_moves(self, page):
        self.wait_change(page, FIELD, self.main_hash(page, FIELD), "the field to move")

    def assert_field_still(self, page, why):
        before = self.main_hash(page, FIELD)
        time.sleep(QUIET_S)
        self.assertEqual(self.main_hash(page, FIELD), before, why)

    def wait_field_stops(self, page):
        """Waits until the field shows the same picture over QUIET_S."""
        deadline = time.monotonic() + cdp.DEFAULT_TIMEOUT_S
        last = self.main_hash(page, FIELD)
        while time.monotonic() < deadline:
            time.sleep(QUIET_S)
            now = self.main_hash(page, FIELD)
            if now == last:
                return
            last = now
        self.fail("the field kept moving after the jump")

    def read_stage_file(self, page):
        return bytes(page.eval(f"Array.from(FS.readFile({STORED_STAGE_FILE!r}))"))

    def read_stored(self, page):
        """The stage file as IndexedDB holds it; empty when it holds none."""
        return bytes(page.eval(
            f"(async () => Array.from(await Module.sky.storage.readStored({STORED_STAGE_FILE!r}) || []))()"))

    # --- The editor ---

    def open_editor(self, page, stage, by_touch=False):
        if by_touch:
            self.touch(page, stage_box(stage), LONG_PRESS_HOLD_S)
        else:
            self.press(page, MAIN_CAPTION, MAIN_WIDTH, stage_box(stage), button="right")
        caption = EDITOR_CAPTION.format(stage + 1)
        page.wait_for(f"document.title === {caption!r} && __e2e.win({caption!r}) !== null",
                      what=f"the editor of stage {stage + 1} in front")
        return caption

    def first_word_box(self, page, caption):
        """The element over the editor's first word box, where it is drawn."""
        x, y = centre(FIRST_WORD_BOX)
        return (f"document.elementFromPoint(...__e2e.pagePoint(__e2e.win({caption!r}), "
                f"{EDITOR_WIDTH}, {x}, {y}))")

    def save_editor(self, page, caption):
        self.press_save(page, caption)
        page.wait_for(f"__e2e.win({caption!r}) === null && document.title === {MAIN_CAPTION!r}",
                      what="the editor to close after the save")

    def press_save(self, page, caption):
        x, y = page.eval(
            f"(() => {{ const b = Array.from(__e2e.win({caption!r}).querySelectorAll('button.sky-button'))"
            f".find((e) => e.textContent === {SAVE_CAPTION!r}); const r = b.getBoundingClientRect();"
            f" return [r.left + r.width / 2, r.top + r.height / 2]; }})()")
        page.mouse(x, y)

    def type_first_word(self, page, caption, word, commit=True):
        box = self.first_word_box(page, caption)
        page.wait_for(f"{box} === document.activeElement && {box}.tagName === 'INPUT'",
                      what="the focus in the first word box")
        page.eval(f"{box}.select()")
        if commit:
            page.compose(word)
        else:
            for i in range(1, len(word) + 1):
                page.call("Input.imeSetComposition", text=word[:i], selectionStart=i, selectionEnd=i)

    # --- Tests ---

    def test_logo_then_main_window(self):
        page = self.open_page()
        shown = page.eval("__e2e.shown")
        self.assertGreaterEqual(len(shown), 2, shown)
        logo, main = shown[0], shown[-1]
        self.assertNotEqual(logo["caption"], MAIN_CAPTION, "the logo comes first")
        self.assertGreater(logo["width"], 0)
        self.assertEqual(main["caption"], MAIN_CAPTION)
        # One scale for the page from the start: the logo (640 x 480) is not
        # blown up to fill it before the main window comes.
        self.assertAlmostEqual(logo["width"] / 640, main["width"] / 1024, delta=2 / 640)
        print(f"\n  logo on the page {logo['at']:.0f} ms after navigation", file=sys.stderr)
        self.assertEqual(page.eval("__e2e.visibleCaptions()"), [MAIN_CAPTION], "the logo is gone")

    def test_content_security_policy_uses_only_directives_every_engine_knows(self):
        page = self.open_page()
        policies = page.eval(
            "Array.from(document.querySelectorAll('meta[http-equiv=\"Content-Security-Policy\" i]'),"
            " (m) => m.content)")
        self.assertEqual(len(policies), 1, policies)
        names = [part.split()[0].lower() for part in policies[0].split(";") if part.strip()]
        self.assertIn("default-src", names, "fetches no directive names fall back to it")
        self.assertEqual(sorted(set(names) - KNOWN_CSP_DIRECTIVES), [], policies[0])
        # The manifest is still allowed without a directive of its own.
        manifest = page.call("Page.getAppManifest")
        self.assertEqual(manifest.get("errors"), [])
        self.assertTrue(manifest.get("data"), "the page's manifest loads")

    def test_main_window_fills_the_page_at_each_size(self):
        for width, height in VIEW_SIZES:
            with self.subTest(size=f"{width}x{height}"):
                page = self.open_page(width, height)
                r = page.eval(f"__e2e.rect(__e2e.win({MAIN_CAPTION!r}).querySelector('canvas'))")
                # Scaled to fit, the design's shape kept, centred in black bands.
                self.assertAlmostEqual(r["width"] / r["height"], 1024 / 768, delta=0.01)
                fits_width = abs(r["width"] - width) <= 1 and r["height"] <= height + 1
                fits_height = abs(r["height"] - height) <= 1 and r["width"] <= width + 1
                self.assertTrue(fits_width or fits_height, r)
                self.assertAlmostEqual(r["left"] * 2 + r["width"], width, delta=2)
                self.assertAlmostEqual(r["top"] * 2 + r["height"], height, delta=2)
                if ARGS.views:
                    os.makedirs(ARGS.views, exist_ok=True)
                    page.screenshot(os.path.join(ARGS.views, f"main-{width}x{height}.png"))
                    self.open_editor(page, 0)
                    page.screenshot(os.path.join(ARGS.views, f"editor-{width}x{height}.png"))

    def test_start_moves_the_field_and_space_jumps(self):
        page = self.open_page()
        self.assert_field_still(page, "the field waits for START")
        self.press(page, MAIN_CAPTION, MAIN_WIDTH, START)
        self.assert_field_moves(page)
        # The runner jumps and its flight ends at an apple or at the top: the
        # field stands still again.
        page.key(" ", "Space", 32)
        self.wait_field_stops(page)

    def test_jump_button_and_tap(self):
        page = self.open_page(touch=True)
        # A tap is a click: START starts the runner, the jump button stops it.
        self.touch(page, START, 0)
        self.assert_field_moves(page)
        self.touch(page, JUMP, 0)
        self.wait_field_stops(page)

    def test_answer_then_score_panel(self):
        page = self.open_page()
        column = self.main_hash(page, RIGHT_COLUMN)
        # The score is not shown before the answer was.
        self.press(page, MAIN_CAPTION, MAIN_WIDTH, SHOW_SCORE)
        time.sleep(QUIET_S)
        self.assertEqual(self.main_hash(page, RIGHT_COLUMN), column, "no score panel before the answer")
        for name, button in (("answer", SHOW_ANSWER), ("score", SHOW_SCORE)):
            with self.subTest(panel=name):
                self.press(page, MAIN_CAPTION, MAIN_WIDTH, button)
                self.wait_change(page, RIGHT_COLUMN, column, f"the {name} panel over the window")
                if ARGS.views:
                    os.makedirs(ARGS.views, exist_ok=True)
                    page.screenshot(os.path.join(ARGS.views, f"panel-{name}.png"))
                # A click anywhere on the panel closes it.
                self.press(page, MAIN_CAPTION, MAIN_WIDTH, FIELD)
                page.wait_for(f"{self.hash_of(RIGHT_COLUMN)} === {column!r}",
                              what=f"the {name} panel to close")

    def test_editor_by_right_press_types_korean_and_saves_cp949(self):
        page = self.open_page()
        caption = self.open_editor(page, 0)
        # Centred over the main window, at its scale.
        main = page.eval(f"__e2e.rect(__e2e.win({MAIN_CAPTION!r}).querySelector('canvas'))")
        editor = page.eval(f"__e2e.rect(__e2e.win({caption!r}).querySelector('canvas'))")
        self.assertAlmostEqual(editor["left"] + editor["width"] / 2, main["left"] + main["width"] / 2, delta=1.5)
        self.assertAlmostEqual(editor["top"] + editor["height"] / 2, main["top"] + main["height"] / 2, delta=1.5)
        self.assertAlmostEqual(editor["width"] / EDITOR_WIDTH, main["width"] / MAIN_WIDTH, delta=0.01)
        # Nothing behind it takes a press, nor the focus from the editor.
        self.press(page, MAIN_CAPTION, MAIN_WIDTH, START)
        self.assert_field_still(page, "START under an open editor")

        word = "똠방각하 새싹"
        self.type_first_word(page, caption, word)
        self.assertEqual(page.eval(f"{self.first_word_box(page, caption)}.value"), word)
        self.save_editor(page, caption)
        self.assertEqual(self.read_stage_file(page), with_line(
            self.shipped, 0, "사과;똠방각하 새싹;과일;나무;백설공주;달콤해요;가을;껍질;씨앗;"))
        # The main window takes presses again.
        self.press(page, MAIN_CAPTION, MAIN_WIDTH, START)
        self.assert_field_moves(page)

    def test_only_a_left_press_captures_the_mouse(self):
        page = self.open_page()
        page.eval(f"window.__mainCanvas = __e2e.win({MAIN_CAPTION!r}).querySelector('canvas');"
                  " window.addEventListener('pointerdown', (e) => { window.__lastPointer = e.pointerId; }, true)")
        # A left press on the field; then a right press on a stage, which
        # opens its editor.
        for button, rect, wanted in (("left", FIELD, True), ("right", stage_box(0), False)):
            with self.subTest(button=button):
                x, y = self.page_point(page, MAIN_CAPTION, MAIN_WIDTH, rect)
                page.eval("window.__lastPointer = undefined")
                page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
                page.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button=button,
                          clickCount=1)
                page.wait_for("window.__lastPointer !== undefined", what=f"the {button} press")
                self.assertIs(page.eval("window.__mainCanvas.hasPointerCapture(window.__lastPointer)"), wanted,
                              f"capture by a {button} press")
                page.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button=button,
                          clickCount=1)
        caption = EDITOR_CAPTION.format(1)
        page.wait_for(f"document.title === {caption!r} && __e2e.win({caption!r}) !== null",
                      what="the editor of stage 1 in front")

    def test_unfinished_composition_is_saved(self):
        page = self.open_page()
        caption = self.open_editor(page, 2)
        word = "한글"
        self.type_first_word(page, caption, word, commit=False)
        self.save_editor(page, caption)
        self.assertEqual(self.read_stage_file(page), with_line(
            self.shipped, 2, "여름;한글;수박;매미;선풍기;장마;방학;아이스크림;땀;"))

    def test_editor_by_long_press(self):
        page = self.open_page(touch=True)
        caption = self.open_editor(page, 1, by_touch=True)
        box = self.first_word_box(page, caption)
        page.wait_for(f"{box} === document.activeElement", what="the focus in the first word box")
        # A tap on a stage number chooses the stage and opens nothing.
        self.press(page, caption, EDITOR_WIDTH, (386, 360, 113, 33))  # 취소
        page.wait_for(f"document.title === {MAIN_CAPTION!r}", what="the editor to close")
        self.touch(page, stage_box(3), 0)
        time.sleep(QUIET_S)
        self.assertEqual(page.eval("__e2e.visibleCaptions()"), [MAIN_CAPTION])

    def test_sharp_at_device_pixel_ratio_2(self):
        steepness = {}
        for dpr in (1, 2):
            page = self.open_page(1280, 800, dpr)
            canvas = page.eval(
                f"(() => {{ const c = __e2e.win({MAIN_CAPTION!r}).querySelector('canvas');"
                f" return [c.width, c.getBoundingClientRect().width]; }})()")
            self.assertAlmostEqual(canvas[0], dpr * canvas[1], delta=1, msg=f"device pixels at {dpr}")
            column = self.main_hash(page, RIGHT_COLUMN)
            self.press(page, MAIN_CAPTION, MAIN_WIDTH, SHOW_ANSWER)
            self.wait_change(page, RIGHT_COLUMN, column, "the answer panel")
            # The dpr 1 picture as the browser would blow it up to twice the size.
            steepness[dpr] = page.eval(
                f"__e2e.steepness(__e2e.win({MAIN_CAPTION!r}), {MAIN_WIDTH}, "
                f"{', '.join(map(str, ANSWER_BOX))}, {3 - dpr})")
            if ARGS.views:
                os.makedirs(ARGS.views, exist_ok=True)
                page.screenshot(os.path.join(ARGS.views, f"answer-dpr{dpr}.png"))
        print(f"\n  edge steepness of the answer: {steepness[2]:.0f} drawn at ratio 2, "
              f"{steepness[1]:.0f} drawn at 1 and scaled up", file=sys.stderr)
        self.assertGreater(steepness[2], 1.3 * steepness[1])

    # --- With the page's storage and lessons in the address ---

    def test_saved_stage_survives_reload(self):
        page = self.open_page_with_storage()
        caption = self.open_editor(page, 0)
        word = "다시 읽기"
        self.type_first_word(page, caption, word)
        self.save_editor(page, caption)
        expected = with_line(self.shipped, 0, "사과;다시 읽기;과일;나무;백설공주;달콤해요;가을;껍질;씨앗;")
        self.assertEqual(self.read_stored(page), expected)
        page.reload()
        self.wait_main(page)
        self.assertEqual(self.read_stage_file(page), expected)

    def test_refused_save_keeps_the_editor_open(self):
        page = self.open_page_with_storage()
        caption = self.open_editor(page, 0)
        word = "가득 찬 곳"
        self.type_first_word(page, caption, word)
        page.eval("Module.sky.storage.failNextSave = 'QuotaExceededError'")
        self.press_save(page, caption)
        text = page.wait_for(MESSAGE_TEXT, what="a message that the save failed")
        self.assertRegex(text, "[가-힣]{2}", "the message is Korean")
        page.eval("document.querySelector('.sky-modal button').click()")
        page.wait_for("document.querySelector('.sky-modal') === null", what="the message to close")
        self.assertEqual(page.eval("__e2e.visibleCaptions()").count(caption), 1, "the editor stays open")
        self.assertEqual(page.eval(f"{self.first_word_box(page, caption)}.value"), word)
        # Nothing stored yet, or the shipped file as the first visit copied it.
        self.assertIn(self.read_stored(page), (b"", self.shipped))

    def test_two_tabs_keep_both_edits(self):
        context = self.browser.new_context()
        first = self.open_page_with_storage(context)
        second = self.open_page(context=context)
        for page, stage, word in ((first, 0, "첫째 탭"), (second, 4, "둘째 탭")):
            caption = self.open_editor(page, stage)
            self.type_first_word(page, caption, word)
            self.save_editor(page, caption)
        both = with_line(with_line(self.shipped, 0, "사과;첫째 탭;과일;나무;백설공주;달콤해요;가을;껍질;씨앗;"),
                         4, "소방관;둘째 탭;소방차;사이렌;물;헬멧;119;사다리;구조;")
        third = self.open_page(context=context)
        self.assertEqual(self.read_stage_file(third), both)

    def test_lesson_in_the_address(self):
        lesson = with_line(self.shipped, 0, "사과;주소 수업;과일;나무;백설공주;달콤해요;가을;껍질;씨앗;")
        page = self.open_page(fragment="#wpx=" + base64url(lesson))
        self.assert_hook(page, "lesson", "the page reads no lesson from its address")
        self.wait_main(page)
        caption = self.open_editor(page, 0)
        self.assertEqual(page.eval(f"{self.first_word_box(page, caption)}.value"), "주소 수업")
        # A save puts the lesson as it stands into the address.
        word = "고친 수업"
        self.type_first_word(page, caption, word)
        self.save_editor(page, caption)
        fragment = page.eval("location.hash")
        self.assertTrue(fragment.startswith("#wpx="), fragment)
        encoded = fragment[len("#wpx="):]
        self.assertEqual(base64.urlsafe_b64decode(encoded + "=" * (-len(encoded) % 4)),
                         with_line(lesson, 0, "사과;고친 수업;과일;나무;백설공주;달콤해요;가을;껍질;씨앗;"))

    def test_broken_or_oversized_lesson_is_refused(self):
        cases = {"broken": "#wpx=%%%not-base64",
                 "oversized": "#wpx=" + base64url(self.shipped * (65 * 1024 // len(self.shipped) + 1))}
        for name, fragment in cases.items():
            with self.subTest(lesson=name):
                page = self.open_page(fragment=fragment)
                self.assert_hook(page, "lesson", "the page reads no lesson from its address")
                text = page.wait_for(MESSAGE_TEXT, what="a message refusing the lesson")
                self.assertRegex(text, "[가-힣]{2}", "the message is Korean")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True, help="the built page's folder (build-web)")
    parser.add_argument("--failures", required=True, help="where failed tests leave screenshots")
    parser.add_argument("--views", help="where to keep screenshots of each size, to look at")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
