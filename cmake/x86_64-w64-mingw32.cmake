# 64-bit Windows with mingw-w64. Tests run under Wine's 64-bit loader.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SKYJUMP_MINGW_TRIPLE x86_64-w64-mingw32)
set(SKYJUMP_MINGW_COMPILE_FLAGS "")
set(SKYJUMP_MINGW_LINK_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Debian installs no wine64 on the PATH: its loader is called directly.
set(SKYJUMP_WINE64 /usr/lib/wine/wine64)
if(EXISTS ${SKYJUMP_WINE64})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SKYJUMP_WINE64})
endif()
