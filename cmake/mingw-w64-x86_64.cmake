# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Cross-builds linkwalk for 64-bit Windows with MinGW-w64 and runs what it built under Wine.
# The posix-thread compiler is the one whose C++ library has std::mutex, which GoogleTest needs.
# Debian: apt-get install g++-mingw-w64-x86-64-posix wine64
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/cross-find-root.cmake)

# Wine's 64-bit loader, run directly: Debian keeps it off PATH, and the wine wrapper would look
# for a 32-bit Wine too. Its prefix, Wine's Windows folder tree, is made inside the build folder.
find_program(LINKWALK_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine /usr/libexec/wine
    DOC "Wine's 64-bit loader, which runs the built programs")
if(LINKWALK_WINE64)
    set(LINKWALK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEDEBUG=-all WINEPREFIX=${LINKWALK_WINE_PREFIX} ${LINKWALK_WINE64})
endif()
