# SPDX-License-Identifier: MIT
# Windows x86_64 with Debian's mingw-w64 (the posix thread model, which Qt's std::thread and
# the C++ runtime's mutexes need). Chain-loaded by the Qt for Windows' own toolchain file, which
# finds Qt itself; the "windows" presets in CMakePresets.json set that up. scripts/build-windows
# uses them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${QUORVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUORVANE_MINGW_TRIPLET}-windres)

# Libraries and headers only from the Windows side: a Linux xcb.pc or libbenchmark found by
# accident would configure and then fail to link.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/${QUORVANE_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Built programs run under Wine through scripts/wine: the tests through ctest, anything else
# through scripts.
if(EXISTS /usr/lib/wine/wine64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine)
endif()
