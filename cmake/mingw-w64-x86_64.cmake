# Cross-compiling for 64-bit Windows with MinGW-w64 (the posix threads
# flavour, which std::thread needs).  scripts/build-windows uses it:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(JIZDOPIS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${JIZDOPIS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JIZDOPIS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${JIZDOPIS_MINGW_TRIPLE}-windres)

# Libraries and packages come from the MinGW tree only, never from the
# build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${JIZDOPIS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that run without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine when one is installed.
find_program(JIZDOPIS_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(JIZDOPIS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JIZDOPIS_WINE})
endif()
