# Cuts a baseline JPEG into bands of rows, losslessly (jpegtran -crop copies
# the coded blocks as they are), and writes them as a C++ source: the
# JpegStrip table that assets/embedded.h declares. A band is decoded alone,
# so repainting part of the picture never decodes the rows above it.
#   cmake -DJPEGTRAN=/usr/bin/jpegtran -DINPUT=bg_main.jpg -DOUTPUT=bg_main_strips.cpp
#         -DNAME=kBgMainStrips -DWIDTH=1024 -DHEIGHT=768 -DROWS=64 -DMARGIN=16
#         -P embed_strips.cmake
#
# Each band is stored with MARGIN rows more above and below: chroma is kept
# at half height and smoothed across rows, so a band's own edge rows decode
# exactly as in the whole picture only with their neighbours present. ROWS
# and MARGIN are multiples of the JPEG's 16-row blocks.

foreach(var JPEGTRAN INPUT OUTPUT NAME WIDTH HEIGHT ROWS MARGIN)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "embed_strips.cmake needs -D${var}=...")
  endif()
endforeach()
math(EXPR misaligned "(${ROWS} % 16) + (${MARGIN} % 16)")
if(NOT misaligned EQUAL 0)
  message(FATAL_ERROR "ROWS and MARGIN must be multiples of 16")
endif()

get_filename_component(file_name "${INPUT}" NAME)
string(REPEAT "[0-9a-f]" 32 line_pattern)
set(arrays "")
set(table "")
set(index 0)
set(top 0)
while(top LESS HEIGHT)
  math(EXPR rows "${HEIGHT} - ${top}")
  if(rows GREATER ROWS)
    set(rows ${ROWS})
  endif()
  math(EXPR stored_top "${top} - ${MARGIN}")
  if(stored_top LESS 0)
    set(stored_top 0)
  endif()
  math(EXPR stored_bottom "${top} + ${rows} + ${MARGIN}")
  if(stored_bottom GREATER HEIGHT)
    set(stored_bottom ${HEIGHT})
  endif()
  math(EXPR stored_rows "${stored_bottom} - ${stored_top}")

  set(strip "${OUTPUT}.strip${index}.jpg")
  execute_process(
    COMMAND "${JPEGTRAN}" -copy none -optimize -crop ${WIDTH}x${stored_rows}+0+${stored_top}
            -outfile "${strip}" "${INPUT}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "jpegtran could not cut rows ${stored_top}-${stored_bottom} of ${INPUT}")
  endif()
  file(READ "${strip}" hex HEX)
  file(REMOVE "${strip}")
  string(REGEX REPLACE "${line_pattern}" "\\0\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr unsigned char kStrip${index}[] = {\n${bytes}\n};\n")
  string(APPEND table "    {${top}, ${rows}, ${stored_top}, kStrip${index}},\n")

  math(EXPR index "${index} + 1")
  math(EXPR top "${top} + ${rows}")
endwhile()

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${file_name} by embed_strips.cmake; do not edit.
#include \"assets/embedded.h\"

namespace assets::embedded {
namespace {
${arrays}
constexpr JpegStrip kStrips[] = {
${table}};
}  // namespace

constinit const std::span<const JpegStrip> ${NAME}{kStrips};

}  // namespace assets::embedded
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
