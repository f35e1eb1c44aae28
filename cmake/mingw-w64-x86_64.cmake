# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64, libz-mingw-w64-dev).
# Use with -DNIVAR_PATCHTOOL_ONLY=ON: only the patch tool is built for Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: the tool ships as one executable.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# Programs made by this build run under wine where it is installed.
find_program(NIVAR_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NIVAR_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NIVAR_WINE64})
endif()
