#!/usr/bin/python3
"""The web build's cut fonts: what the game can draw is all still there.

Usage: test_web_fonts.py ORIGINAL.ttf CUT.ttf [ORIGINAL CUT ...]
Checks each pair that the build made with scripts/subset_web_fonts.py.
"""

import io
import sys
import unittest

from fontTools.ttLib import TTFont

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


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2 or len(args) % 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    PAIRS.extend(zip(args[0::2], args[1::2]))
    unittest.main(argv=sys.argv[:1])
