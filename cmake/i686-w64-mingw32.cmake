# 32-bit Windows with mingw-w64. SSE2 arithmetic instead of the x87 unit, and
# the whole 4 GB address space on 64-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SKYJUMP_MINGW_TRIPLE i686-w64-mingw32)
set(SKYJUMP_MINGW_COMPILE_FLAGS "-msse2 -mfpmath=sse")
set(SKYJUMP_MINGW_LINK_FLAGS "-Wl,--large-address-aware")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
