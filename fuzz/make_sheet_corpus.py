#!/usr/bin/env python3
"""Writes the seed spreadsheets of the lesson sheet reader's fuzzer: small
files of each kind Excel saves (CSV in UTF-8 with and without a BOM, CSV in
code page 949, Unicode text), with the quoting and ragged rows teachers' files have."""
import pathlib

OUT = pathlib.Path(__file__).resolve().parent / "sheet_corpus"

HEADER = "정답,단어1,단어2,단어3,단어4,단어5,단어6,단어7,단어8"
ROWS = [
    "나비,꽃,날개,봄,애벌레,번데기,나풀나풀,노랑,들판",
    "호랑이,줄무늬,숲,어흥,고양이,사냥,곶감,산,용감",
    "사과,빨강,나무,가을,달콤,과일,파이,주스,씨앗",
]


def crlf(*lines: str) -> str:
    return "".join(line + "\r\n" for line in lines)


def utf16_text(*rows: list[str]) -> bytes:
    # Excel's "Unicode text": UTF-16 LE with its BOM, cells between tabs, CR LF.
    return b"\xff\xfe" + crlf(*("\t".join(row) for row in rows)).encode("utf-16-le")


FILES = {
    # "CSV UTF-8": a BOM, the header row, CR LF.
    "utf8_bom_header.csv": b"\xef\xbb\xbf" + crlf(HEADER, *ROWS).encode("utf-8"),
    # Google Sheets and most editors: no BOM, LF only, no header, no last line end.
    "utf8_plain.csv": "\n".join(ROWS).encode("utf-8"),
    # Plain "CSV" in Korean Windows: code page 949, extended syllables too.
    "cp949_header.csv": crlf(HEADER, *ROWS, "똠방각하,햏,힣,쌰,뷁,,,,").encode("cp949"),
    "cp949_no_header.csv": crlf("바다,파도,모래,여름,배,물고기,소금,섬,등대").encode("cp949"),
    "utf16_tabs.txt": utf16_text(HEADER.split(","), *(row.split(",") for row in ROWS)),
    "utf16_short_rows.txt": utf16_text(["정답", "단어1"], ["고래", "바다", "", "큰"], [],
                                       ["토끼"]),
    # Quoted cells: a comma, doubled quotes, a quote first in a cell.
    "quoted.csv": b"\xef\xbb\xbf" + crlf(
        HEADER,
        '"하나, 둘",셋,"큰 ""따옴표""",넷,,,,,',
        '"""처음""",끝,"",""""',
    ).encode("utf-8"),
    # Refused: a line break inside a quoted cell, which would end the stage line.
    "quoted_line_break.csv": crlf(HEADER, '가,"줄\r\n바꿈",나', '"다\n라",마').encode("cp949"),
    # Short rows, empty rows between and after, spaces around the header's first cell.
    "short_and_empty.csv": crlf(" 정답 ,단어1", "감자,흙", "", "고구마", ",,,", "", "").encode(
        "utf-8"),
    # More than ten rows and more than nine columns: both are left out and noted.
    "long_wide.csv": crlf(*(f"문제{i},가,나,다,라,마,바,사,아,자,차" for i in range(1, 13)))
    .encode("cp949"),
    # Refused: a ";" in a cell, which would split the stage line.
    "semicolon.csv": crlf(HEADER, "점;쉼표,가,나", ROWS[0]).encode("utf-8"),
    # Refused: a character code page 949 lacks, in a quoted cell.
    "unstorable.csv": crlf(ROWS[1], '"ɐ 거꾸로",가').encode("utf-8"),
    # CR only line ends, as old Mac files have them.
    "cr_only.tsv": "\r".join(row.replace(",", "\t") for row in ROWS).encode("utf-8"),
}

if __name__ == "__main__":
    OUT.mkdir(exist_ok=True)
    for name, data in FILES.items():
        (OUT / name).write_bytes(data)
