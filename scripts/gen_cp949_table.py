#!/usr/bin/env python3
"""Writes code page 949 (Microsoft's table) as a C++ header for the web build.

The web's C library cannot convert code page 949 strictly, so the program
carries the table itself. It is taken from Python's own "cp949" codec and
checked, code by code in both directions, against the build machine's glibc
iconv ("CP949"), which the Linux build converts with: every single byte, every
pair that starts with a lead byte, and every character of the Basic
Multilingual Plane. Any difference stops the build.

Usage: gen_cp949_table.py OUTPUT_HEADER
"""

import ctypes
import ctypes.util
import sys

FIRST_LEAD = 0x81
LAST_LEAD = 0xFE
FIRST_TRAIL = 0x41
LAST_TRAIL = 0xFE
TRAILS = LAST_TRAIL - FIRST_TRAIL + 1
# Values a line of the header holds.
PER_LINE = 12


class Iconv:
    """One glibc iconv conversion, whole inputs only."""

    def __init__(self, to_code, from_code):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        pointer = ctypes.POINTER
        self.libc.iconv.argtypes = [ctypes.c_void_p,
                                    pointer(ctypes.c_char_p), pointer(ctypes.c_size_t),
                                    pointer(ctypes.c_char_p), pointer(ctypes.c_size_t)]
        self.cd = self.libc.iconv_open(to_code.encode(), from_code.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit(f"iconv cannot convert from {from_code} to {to_code}")

    def convert(self, data):
        """The converted bytes, or None when iconv refuses any of data."""
        room = 16
        in_buffer = ctypes.create_string_buffer(data, len(data))
        out_buffer = ctypes.create_string_buffer(room)
        in_pointer = ctypes.c_char_p(ctypes.addressof(in_buffer))
        in_left = ctypes.c_size_t(len(data))
        out_pointer = ctypes.c_char_p(ctypes.addressof(out_buffer))
        out_left = ctypes.c_size_t(room)
        self.libc.iconv(self.cd, None, None, None, None)  # back to the initial state
        result = self.libc.iconv(self.cd, ctypes.byref(in_pointer), ctypes.byref(in_left),
                                 ctypes.byref(out_pointer), ctypes.byref(out_left))
        if result == ctypes.c_size_t(-1).value or in_left.value != 0:
            return None
        return out_buffer.raw[:room - out_left.value]


def python_decode(data):
    try:
        return data.decode("cp949")
    except UnicodeDecodeError:
        return None


def every_code():
    """Every single byte that is no lead byte, and every pair after a lead byte."""
    for byte in range(256):
        if not FIRST_LEAD <= byte <= LAST_LEAD:
            yield bytes([byte])
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        yield bytes([lead])  # a lead byte cut off
        for trail in range(256):
            yield bytes([lead, trail])


def build_table():
    """The double-byte codes and their characters; the single bytes are checked to be ASCII."""
    to_text = Iconv("UTF-16LE", "CP949")
    to_bytes = Iconv("CP949", "UTF-16LE")
    problems = []
    pairs = {}
    for code in every_code():
        text = python_decode(code)
        glibc = to_text.convert(code)
        glibc_text = None if glibc is None else glibc.decode("utf-16-le")
        if text != glibc_text:
            problems.append(f"{code.hex()}: Python {text!r}, glibc {glibc_text!r}")
            continue
        if text is None:
            continue
        if len(code) == 1:
            # The C++ side takes single bytes as ASCII; make sure they are.
            if text != chr(code[0]) or code[0] >= 0x80:
                problems.append(f"{code.hex()}: single byte gives {text!r}")
            continue
        if len(text) != 1 or text == "\0" or not FIRST_TRAIL <= code[1] <= LAST_TRAIL:
            problems.append(f"{code.hex()}: {text!r} does not fit the table's layout")
            continue
        pairs[(code[0] << 8) | code[1]] = ord(text)

    by_character = {character: code for code, character in pairs.items()}
    if len(by_character) != len(pairs):
        problems.append("two codes give the same character")
    for value in range(0x10000):
        if 0xD800 <= value <= 0xDFFF:
            continue
        character = chr(value)
        glibc = to_bytes.convert(character.encode("utf-16-le"))
        if value < 0x80:
            expected = bytes([value])
        elif value in by_character:
            expected = by_character[value].to_bytes(2, "big")
        else:
            expected = None
        if glibc != expected:
            problems.append(f"U+{value:04X}: table {expected}, glibc {glibc}")
    if problems:
        sys.exit("code page 949 table differs from glibc iconv:\n  " + "\n  ".join(problems[:20]))
    return pairs, by_character


def c_array(values, width):
    lines = []
    for start in range(0, len(values), PER_LINE):
        chunk = values[start:start + PER_LINE]
        lines.append("    " + ", ".join(f"0x{v:0{width}X}" for v in chunk) + ",")
    return "\n".join(lines)


def header(pairs, by_character):
    decode = [pairs.get((lead << 8) | trail, 0)
              for lead in range(FIRST_LEAD, LAST_LEAD + 1)
              for trail in range(FIRST_TRAIL, LAST_TRAIL + 1)]
    codes = [by_character[character] for character in sorted(by_character)]
    return f"""// Generated by scripts/gen_cp949_table.py from Python's "cp949" codec,
// checked against glibc iconv ("CP949") code by code. Do not edit.
#pragma once

#include <cstdint>

namespace tk::cp949 {{

inline constexpr int kFirstLead = 0x{FIRST_LEAD:02X};
inline constexpr int kLastLead = 0x{LAST_LEAD:02X};
inline constexpr int kFirstTrail = 0x{FIRST_TRAIL:02X};
inline constexpr int kLastTrail = 0x{LAST_TRAIL:02X};
inline constexpr int kTrailsPerLead = kLastTrail - kFirstTrail + 1;

// The character of each double-byte code, lead by lead, trail by trail; 0
// where the pair is no character.
inline constexpr char16_t kCharacters[{len(decode)}] = {{
{c_array(decode, 4)}
}};

// Every double-byte code, ordered by its character.
inline constexpr std::uint16_t kCodesByCharacter[{len(codes)}] = {{
{c_array(codes, 4)}
}};

}}  // namespace tk::cp949
"""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pairs, by_character = build_table()
    text = header(pairs, by_character)
    output = sys.argv[1]
    try:
        with open(output, encoding="ascii") as existing:
            if existing.read() == text:
                return  # unchanged: nothing that includes it needs building again
    except FileNotFoundError:
        pass
    with open(output, "w", encoding="ascii") as out:
        out.write(text)


if __name__ == "__main__":
    main()
