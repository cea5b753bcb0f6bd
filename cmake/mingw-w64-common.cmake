# What both Windows toolchains share. The including file sets SKYJUMP_MINGW_TRIPLE
# before including this one.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix compilers: the plain ones use the win32 thread model, which has no
# std::thread or std::mutex.
set(CMAKE_C_COMPILER ${SKYJUMP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKYJUMP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SKYJUMP_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${SKYJUMP_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SKYJUMP_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the cross tree only; programs run on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${SKYJUMP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: a program that needs libstdc++-6.dll beside it just exits when the
# DLL is missing, without a word.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${SKYJUMP_MINGW_LINK_FLAGS}")
set(CMAKE_C_FLAGS_INIT "${SKYJUMP_MINGW_COMPILE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${SKYJUMP_MINGW_COMPILE_FLAGS}")
