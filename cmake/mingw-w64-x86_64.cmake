# Cross-builds the Windows programs with Debian's MinGW-w64 (64-bit, posix thread model, so that
# std::thread works). TOMIL_WINDOWS_DEPS names the folder that scripts/windows-deps filled with the
# libraries built for Windows (libxml2, the CLI11 headers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

if(NOT TOMIL_WINDOWS_DEPS AND DEFINED ENV{TOMIL_WINDOWS_DEPS})
  set(TOMIL_WINDOWS_DEPS "$ENV{TOMIL_WINDOWS_DEPS}")
endif()
set(TOMIL_WINDOWS_DEPS "${TOMIL_WINDOWS_DEPS}" CACHE PATH "Libraries built for Windows")

# Libraries and headers come only from the MinGW-w64 sysroot and the folder of Windows libraries,
# never from the build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${TOMIL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run on a bare Windows: the compiler's own run-time libraries are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine.
find_program(TOMIL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TOMIL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOMIL_WINE})
endif()
