#!/usr/bin/python3
"""The web build's cut fonts: what the game can draw is all still there.

Usage: test_web_fonts.py ORIGINAL.ttf CUT.ttf [ORIGINAL CUT ...]
Checks each pair that the build made with scripts/subset_web_fonts.py.
"""

import io
import os
import shutil
import sys
import unittest

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import media_browser  # noqa: E402

PAIRS = []

HANGUL_SYLLABLES = range(0xAC00, 0xD7A4)
PRINTABLE_ASCII = range(0x20, 0x7F)
# What Chromium's font sanitizer refuses in Debian's Nanum files.
REFUSED_TABLES = {"TSI0", "TSI1", "TSI2", "TSI3", "TSI5"}
# Name records the toolkit reads: family (1) and typographic family (16).
FAMILY_NAME_IDS = (1, 16)


def encodable(code):
    try:
        chr(code).encode("cp949")
        return True
    except UnicodeEncodeError:
        return False


def glyph_set(font, code):
    """The glyph's outline and advance, as the toolkit reads them."""
    name = font.getBestCmap()[code]
    glyph = font["glyf"][name]
    coordinates = []
    if glyph.numberOfContours:
        coords, ends, _ = glyph.getCoordinates(font["glyf"])
        coordinates = (list(coords), list(ends))
    return coordinates, font["hmtx"][name][0]


class CutFont(unittest.TestCase):
    def test_keeps_every_code_page_949_character_the_font_had_and_nothing_else(self):
        for original_path, cut_path in PAIRS:
            original = TTFont(original_path).getBestCmap()
            cut = TTFont(cut_path).getBestCmap()
            wanted = {c for c in original if encodable(c)}
            self.assertEqual(set(cut), wanted, cut_path)
            for block in (HANGUL_SYLLABLES, PRINTABLE_ASCII):
                self.assertTrue(set(block) <= set(cut), cut_path)

    def test_outlines_and_advances_are_the_originals(self):
        # A sample across the blocks: ASCII, Hangul Jamo, syllables, Hanja.
        samples = [ord(c) for c in "Aa0~가각힣ㄱㅏ漢字"]
        for original_path, cut_path in PAIRS:
            original, cut = TTFont(original_path), TTFont(cut_path)
            for code in samples:
                if code not in original.getBestCmap():
                    continue
                self.assertEqual(glyph_set(cut, code), glyph_set(original, code),
                                 f"{cut_path} U+{code:04X}")

    def test_keeps_the_names_weight_and_line_metrics_the_toolkit_reads(self):
        for original_path, cut_path in PAIRS:
            original, cut = TTFont(original_path), TTFont(cut_path)

            def families(font):
                return {(n.platformID, n.langID, n.nameID, n.toUnicode())
                        for n in font["name"].names if n.nameID in FAMILY_NAME_IDS}

            self.assertEqual(families(cut), families(original), cut_path)
            for field in ("usWeightClass", "usWinAscent", "usWinDescent"):
                self.assertEqual(getattr(cut["OS/2"], field), getattr(original["OS/2"], field))
            self.assertEqual(cut["head"].macStyle, original["head"].macStyle)
            self.assertEqual(cut["head"].unitsPerEm, original["head"].unitsPerEm)
            self.assertEqual("kern" in cut, "kern" in original, cut_path)

    def test_has_no_table_the_browser_refuses_and_reloads_whole(self):
        for _, cut_path in PAIRS:
            font = TTFont(cut_path)
            self.assertFalse(REFUSED_TABLES & set(font.keys()), cut_path)
            for tag in font.keys():
                if tag != "GlyphOrder":
                    self.assertGreater(len(font.getTableData(tag)), 0, f"{cut_path} {tag}")
            # Every table decompiles and the file writes out again.
            font.ensureDecompiled()
            font.save(io.BytesIO())


# Loads a font file of the page as a web font: Chromium's sanitizer checks it.
LOAD_FACE = """fetch(%s).then((r) => r.arrayBuffer())
  .then((bytes) => new FontFace('cut', bytes).load())
  .then(() => 'loaded', (e) => String(e))"""


class CutFontInChromium(unittest.TestCase):
    def test_chromium_takes_every_cut_font(self):
        with media_browser.scratch_folder() as folder:
            site = os.path.join(folder, "site")
            os.makedirs(site)
            names = []
            for i, (_, cut_path) in enumerate(PAIRS):
                names.append(f"font{i}.ttf")
                shutil.copyfile(cut_path, os.path.join(site, names[-1]))
            with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
                f.write("<!doctype html><title>fonts</title>")
            server = media_browser.Server(site)
            self.addCleanup(server.stop)
            browser = media_browser.Browser(os.path.join(folder, "profile"))
            self.addCleanup(browser.close)
            browser.open(server.url("index.html"))
            for name, (_, cut_path) in zip(names, PAIRS):
                self.assertEqual(browser.eval(LOAD_FACE % repr(name)), "loaded", cut_path)


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2 or len(args) % 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    PAIRS.extend(zip(args[0::2], args[1::2]))
    unittest.main(argv=sys.argv[:1])
