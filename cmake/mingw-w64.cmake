# Cross-compiles the program as a native 64-bit Windows console program with
# the mingw-w64 GNU compiler:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Programs built during the build (the manual tool) run under Wine, which must
# be installed and have a prefix (WINEPREFIX) that it may use.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingwTriple x86_64-w64-mingw32)
find_program(mingwCxx NAMES ${mingwTriple}-g++-posix ${mingwTriple}-g++-win32 ${mingwTriple}-g++
             REQUIRED)
set(CMAKE_CXX_COMPILER ${mingwCxx})
# GoogleTest, built from its sources for the tests, asks for C as well.
find_program(mingwCc NAMES ${mingwTriple}-gcc-posix ${mingwTriple}-gcc-win32 ${mingwTriple}-gcc)
if(mingwCc)
  set(CMAKE_C_COMPILER ${mingwCc})
endif()
find_program(CMAKE_RC_COMPILER NAMES ${mingwTriple}-windres)

# Every program links the C++ runtime in, so that it runs where the
# compiler's DLLs are not installed (Wine included) without copying them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(wineProgram NAMES wine wine64 wine-stable)
if(wineProgram)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wineProgram})
endif()
