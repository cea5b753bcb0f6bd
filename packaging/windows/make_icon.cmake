# cmake -DOUTPUT=out.ico -DFIRST_ICON=in.ico "-DPNGS=a.png|b.png" -P make_icon.cmake
# One icon file holding the first image of FIRST_ICON, then each PNG as an
# image of its own (PNG images in icons are read since Windows Vista).
# CMake writes no binary data itself: the directory's bytes go through printf.

string(REPLACE "|" ";" PNGS "${PNGS}")

# Little-endian bytes of value as printf octal escapes.
function(le_bytes value count out)
  set(text "")
  foreach(i RANGE 1 ${count})
    math(EXPR byte "${value} & 255")
    math(EXPR value "${value} >> 8")
    math(EXPR a "${byte} / 64")
    math(EXPR b "(${byte} / 8) % 8")
    math(EXPR c "${byte} % 8")
    string(APPEND text "\\${a}${b}${c}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(hex_value hex out)
  math(EXPR v "0x${hex}")
  set(${out} ${v} PARENT_SCOPE)
endfunction()

# The first icon's directory entry and image.
file(READ ${FIRST_ICON} head OFFSET 6 LIMIT 16 HEX)
string(SUBSTRING "${head}" 0 16 entry_start)  # width, height, colours, reserved, planes, bits
string(SUBSTRING "${head}" 16 8 size_hex)     # little-endian size
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" size_hex "${size_hex}")
hex_value(${size_hex} first_size)
string(SUBSTRING "${head}" 24 8 offset_hex)
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" offset_hex "${offset_hex}")
hex_value(${offset_hex} first_offset)

list(LENGTH PNGS png_count)
math(EXPR count "${png_count} + 1")
math(EXPR offset "6 + 16 * ${count}")

le_bytes(0 2 reserved)
le_bytes(1 2 type)
le_bytes(${count} 2 count_bytes)
set(directory "${reserved}${type}${count_bytes}")
# printf takes \ooo only: the entry's first bytes again as octal.
set(first_entry "")
foreach(i RANGE 0 7)
  math(EXPR at "${i} * 2")
  string(SUBSTRING "${entry_start}" ${at} 2 byte_hex)
  hex_value(${byte_hex} byte)
  le_bytes(${byte} 1 byte_text)
  string(APPEND first_entry "${byte_text}")
endforeach()
le_bytes(${first_size} 4 size_bytes)
le_bytes(${offset} 4 offset_bytes)
string(APPEND directory "${first_entry}${size_bytes}${offset_bytes}")
math(EXPR offset "${offset} + ${first_size}")

foreach(png IN LISTS PNGS)
  # Width and height from the PNG's header chunk; 256 is written as 0.
  file(READ ${png} ihdr OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${ihdr}" 0 8 w_hex)
  string(SUBSTRING "${ihdr}" 8 8 h_hex)
  hex_value(${w_hex} w)
  hex_value(${h_hex} h)
  math(EXPR w "${w} % 256")
  math(EXPR h "${h} % 256")
  file(SIZE ${png} png_size)
  le_bytes(${w} 1 w_byte)
  le_bytes(${h} 1 h_byte)
  le_bytes(0 2 colours_reserved)
  le_bytes(1 2 planes)
  le_bytes(32 2 bits)
  le_bytes(${png_size} 4 size_bytes)
  le_bytes(${offset} 4 offset_bytes)
  string(APPEND directory "${w_byte}${h_byte}${colours_reserved}${planes}${bits}${size_bytes}${offset_bytes}")
  math(EXPR offset "${offset} + ${png_size}")
endforeach()

# The first icon's image bytes.
file(READ ${FIRST_ICON} image OFFSET ${first_offset} LIMIT ${first_size} HEX)
set(image_text "")
string(LENGTH "${image}" image_hex_length)
math(EXPR last "${image_hex_length} / 2 - 1")
foreach(i RANGE 0 ${last})
  math(EXPR at "${i} * 2")
  string(SUBSTRING "${image}" ${at} 2 byte_hex)
  hex_value(${byte_hex} byte)
  le_bytes(${byte} 1 byte_text)
  string(APPEND image_text "${byte_text}")
endforeach()

set(head_file ${OUTPUT}.head)
execute_process(COMMAND printf "${directory}${image_text}" OUTPUT_FILE ${head_file}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "printf failed writing ${head_file}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${head_file} ${PNGS} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status)
file(REMOVE ${head_file})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${OUTPUT}")
endif()
