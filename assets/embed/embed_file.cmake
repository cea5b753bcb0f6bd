# Writes one file's bytes as a C++ source: a byte array and the span that
# assets/embedded.h declares for it.
#   cmake -DINPUT=pictures/bg_main.jpg -DOUTPUT=bg_main_jpg.cpp -P embed_file.cmake
# The span is named after the file: bg_main.jpg becomes kBgMainJpg.

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "embed_file.cmake needs -DINPUT=<file> and -DOUTPUT=<source>")
endif()

get_filename_component(file_name "${INPUT}" NAME)
string(REGEX MATCHALL "[A-Za-z0-9]+" words "${file_name}")
set(name "k")
foreach(word IN LISTS words)
  string(SUBSTRING "${word}" 0 1 first)
  string(SUBSTRING "${word}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  string(APPEND name "${first}${rest}")
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()

# Sixteen bytes a line, each as 0xNN.
string(REPEAT "[0-9a-f]" 32 line_pattern)
string(REGEX REPLACE "${line_pattern}" "\\0\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${file_name} by embed_file.cmake; do not edit.
#include \"assets/embedded.h\"

namespace assets::embedded {
namespace {
constexpr unsigned char kBytes[] = {
${bytes}
};
}  // namespace

constinit const std::span<const unsigned char> ${name}{kBytes};

}  // namespace assets::embedded
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
