# cmake -DOUTPUT=out.ico -DICON=in.ico "-DPNGS=a.png|b.png" -P make_icon.cmake
# One icon file holding every image of ICON, then each PNG as an image of its
# own (PNG images in icons are read since Windows Vista).
# CMake writes no binary data itself: the new directory and ICON's images go
# through printf, and the PNGs are appended as they are.

string(REPLACE "|" ";" PNGS "${PNGS}")

set(kHeaderBytes 6)
set(kEntryBytes 16)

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

# Bytes given as hexadecimal text (as file(READ ... HEX) gives them) as printf
# octal escapes. printf takes \ooo only.
function(hex_to_octal hex out)
  string(REGEX MATCHALL ".." pairs "${hex}")
  set(text "")
  foreach(pair IN LISTS pairs)
    math(EXPR byte "0x${pair}")
    le_bytes(${byte} 1 byte_text)
    string(APPEND text "${byte_text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A little-endian number of count bytes at offset of a file.
function(read_le file offset count out)
  file(READ ${file} hex OFFSET ${offset} LIMIT ${count} HEX)
  string(REGEX MATCHALL ".." pairs "${hex}")
  list(REVERSE pairs)
  string(JOIN "" hex ${pairs})
  math(EXPR value "0x${hex}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

read_le(${ICON} 4 2 icon_count)
list(LENGTH PNGS png_count)
math(EXPR count "${icon_count} + ${png_count}")
math(EXPR icon_data_start "${kHeaderBytes} + ${kEntryBytes} * ${icon_count}")
math(EXPR data_start "${kHeaderBytes} + ${kEntryBytes} * ${count}")
# ICON's images move back by the room the new entries take.
math(EXPR shift "${data_start} - ${icon_data_start}")

le_bytes(0 2 reserved)
le_bytes(1 2 type)
le_bytes(${count} 2 count_bytes)
set(directory "${reserved}${type}${count_bytes}")

# ICON's entries: size fields and colour depth as they are, offsets moved.
file(SIZE ${ICON} icon_size)
set(offset ${data_start})
math(EXPR last "${icon_count} - 1")
foreach(i RANGE 0 ${last})
  math(EXPR at "${kHeaderBytes} + ${kEntryBytes} * ${i}")
  file(READ ${ICON} entry_start OFFSET ${at} LIMIT 12 HEX)
  hex_to_octal("${entry_start}" entry_text)
  math(EXPR image_at "${at} + 12")
  read_le(${ICON} ${image_at} 4 image_offset)
  math(EXPR image_offset "${image_offset} + ${shift}")
  le_bytes(${image_offset} 4 offset_bytes)
  string(APPEND directory "${entry_text}${offset_bytes}")
endforeach()
math(EXPR offset "${data_start} + ${icon_size} - ${icon_data_start}")

foreach(png IN LISTS PNGS)
  # Width and height from the PNG's header chunk; 256 is written as 0.
  file(READ ${png} ihdr OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${ihdr}" 0 8 w_hex)
  string(SUBSTRING "${ihdr}" 8 8 h_hex)
  math(EXPR w "0x${w_hex} % 256")
  math(EXPR h "0x${h_hex} % 256")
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

# ICON's image bytes, all of them, in their order.
file(READ ${ICON} images OFFSET ${icon_data_start} HEX)
hex_to_octal("${images}" images_text)

set(head_file ${OUTPUT}.head)
execute_process(COMMAND printf "${directory}${images_text}" OUTPUT_FILE ${head_file}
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
