# Cross-builds the Windows programs with Debian's MinGW-w64 (64-bit, posix thread model, so that
# std::thread works). TOMIL_WINDOWS_DEPS names the folder that scripts/windows-deps filled with the
# libraries built for Windows (libxml2, the CLI11 headers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

# The same default as scripts/windows-deps: a folder per libxml2 version in the user's cache.
if(NOT TOMIL_WINDOWS_DEPS)
  if(DEFINED ENV{TOMIL_WINDOWS_DEPS})
    set(TOMIL_WINDOWS_DEPS "$ENV{TOMIL_WINDOWS_DEPS}")
  else()
    execute_process(COMMAND dpkg-query -W -f=\${Version} libxml2-dev
                    OUTPUT_VARIABLE libxml2_version OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(DEFINED ENV{XDG_CACHE_HOME})
      set(cache "$ENV{XDG_CACHE_HOME}")
    else()
      set(cache "$ENV{HOME}/.cache")
    endif()
    set(TOMIL_WINDOWS_DEPS "${cache}/tomilconv/windows-${libxml2_version}-no8859x")
  endif()
endif()
set(TOMIL_WINDOWS_DEPS "${TOMIL_WINDOWS_DEPS}" CACHE PATH "Libraries built for Windows")

# Libraries and headers come only from the MinGW-w64 sysroot and the folder of Windows libraries,
# never from the build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${TOMIL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# libxml2's own package file knows that the library is static (LIBXML_STATIC) and what it links.
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)

# The programs run on a bare Windows: the compiler's own run-time libraries are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine, through run-under-wine: a program that Wine could not start at all is
# started again, and nothing else is.
find_program(TOMIL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TOMIL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine ${TOMIL_WINE})
endif()
