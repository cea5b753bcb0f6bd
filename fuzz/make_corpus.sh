#!/bin/sh
# Writes the seed stage files: Korean lines in CP949, as the program stores them.
set -eu
cd "$(dirname "$0")/corpus"
cp949() { iconv -f UTF-8 -t CP949 > "$1"; }

for i in $(seq 1 10); do printf '문제%d;낱말 하나;둘;셋;넷;다섯;여섯;일곱;여덟;\r\n' "$i"; done |
    cp949 ten_stages_crlf.wpx
for i in $(seq 1 11); do printf '스테이지%d;똠;힣;햏;;;;;;\r\n' "$i"; done | cp949 eleven_lines_extended.wpx
printf '나비;꽃;날개;봄;\r호랑이;줄무늬;숲;\r마지막 줄' | cp949 cr_only_no_last_end.wpx
printf '한 줄;LF로만;\n나뉜;파일;\n' | cp949 lf_only.wpx
printf '사과;빨강;나무;가을;달콤;과일;파이;주스;씨앗;\r\n바다;파도;모래;여름;배;물고기;소금;섬;등대;\r\n' |
    cp949 two_stages.wpx
{
    printf '정답;가;나;\r\n' | iconv -f UTF-8 -t CP949
    printf '\200\377\306;'
    printf '깨진;\r\n' | iconv -f UTF-8 -t CP949
    printf '; ;a;;b;c;d;e;f;g;h;i;j\r\n'
} > invalid_bytes_mixed.wpx
