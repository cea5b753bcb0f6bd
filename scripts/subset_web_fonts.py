#!/usr/bin/python3
"""Cuts the game's TrueType files down for the web build.

Keeps every character that code page 949 can hold and the font has: the game's
texts are stored in that code page, so no other character ever needs drawing.
The toolkit draws the text itself with stb_truetype, which reads outlines,
metrics, the character map, the legacy kern table and the family names, so
the rest goes: hinting (instructions, and VTT's TSI* sources, which Chromium's
font sanitizer refuses), the OpenType layout tables, and the glyph names.
Every name record stays, Korean ones included: the toolkit finds a face by its
Korean or English family name.

Usage: subset_web_fonts.py INPUT.ttf OUTPUT.ttf [INPUT OUTPUT ...]
Needs Debian's python3-fonttools.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Tables nobody on the web reads: VTT's sources and the OpenType layout tables
# (the toolkit kerns from the kern table only).
DROPPED_TABLES = ["TSI0", "TSI1", "TSI2", "TSI3", "TSI5", "GSUB", "GPOS", "GDEF", "BASE",
                  "JSTF", "DSIG"]
BMP_END = 0x10000
SURROGATES = range(0xD800, 0xE000)


def code_page_949_characters():
    """Every character of the Basic Multilingual Plane that code page 949 encodes."""
    found = []
    for code in range(BMP_END):
        if code in SURROGATES:
            continue
        try:
            chr(code).encode("cp949")
        except UnicodeEncodeError:
            continue
        found.append(code)
    return found


def subset_options():
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.legacy_kern = True
    options.hinting = False
    options.layout_features = []
    options.glyph_names = False
    options.notdef_outline = True
    options.drop_tables = sorted(set(options.drop_tables) | set(DROPPED_TABLES))
    return options


def subset_font(source, target, characters):
    font = TTFont(source)
    options = subset_options()
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    font.save(target)


def main(argv):
    if len(argv) < 2 or len(argv) % 2:
        sys.stderr.write(__doc__)
        return 2
    characters = code_page_949_characters()
    for source, target in zip(argv[0::2], argv[1::2]):
        subset_font(source, target, characters)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
