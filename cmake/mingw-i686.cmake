# Cross-build for 32-bit Windows with Debian's MinGW-w64 toolchain (g++-mingw-w64-i686, the
# posix thread model so that std::thread and std::mutex exist). The programs it builds run
# under Wine: CTest starts every test through tests/windows/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(HALVORN_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${HALVORN_MINGW_PREFIX}-gcc-posix ${HALVORN_MINGW_PREFIX}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${HALVORN_MINGW_PREFIX}-g++-posix ${HALVORN_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${HALVORN_MINGW_PREFIX}-windres)
find_program(HALVORN_OBJDUMP NAMES ${HALVORN_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${HALVORN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floating point in SSE2 registers, as on x86-64, not in the x87 unit's 80-bit registers: the
# same double arithmetic gives the same results in both builds. printf and friends from
# MinGW's C99 implementation (the one its C++ runtime uses) in every file, so that numbers
# are formatted as on Linux ("1e+08", not "1e+008") and %zu is understood.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -D__USE_MINGW_ANSI_STDIO=1")

# The runtime: module libraries (Halvorn.dll and the stand-in add-ons) link libgcc, libstdc++
# and winpthread statically so that each stands alone in a host's modules folder, as the
# simulator expects; the stand-in host, the tools and the tests share the runtime DLLs, which
# cmake/WindowsRuntime.cmake copies next to them, so that exceptions may cross between them.

# Tests and tools run under Wine in a prefix of the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run.sh"
    CACHE FILEPATH "Runs a Windows program of this build under Wine")
