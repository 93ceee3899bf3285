# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# How linkwalk is linked with its C++ runtime: the cache setting LINKWALK_LINK, whose default is
# the link that starts fastest with this toolchain, and the interface target linkwalk_link, which
# links the program and its test build alike, so that the tests run what ships. The release's Linux
# downloads link everything in, the C library too (static), so that one file runs on any Linux.
include(CheckCXXSymbolExists)

# The link that starts fastest differs by C++ library. Linking libstdc++ in means no run loads
# libstdc++.so, whatever the linker keeps, and a Windows .exe needs no DLL of MinGW's. linkwalk
# calls nothing in libc++, so its shared link, with unused libraries dropped, loads none of it,
# while linking it in can bring parts of libc++abi along. MSVC's runtime is the system's.
check_cxx_symbol_exists(_LIBCPP_VERSION version LINKWALK_USES_LIBCXX)
if(MSVC OR LINKWALK_USES_LIBCXX)
    set(default_link shared)
else()
    set(default_link static-runtime)
endif()
string(CONCAT link_doc "How linkwalk is linked: static-runtime (the C++ runtime linked in), "
    "shared, or static (every library linked in, on Linux); the default is the one that starts "
    "fastest with this toolchain")
set(LINKWALK_LINK ${default_link} CACHE STRING "${link_doc}")
set_property(CACHE LINKWALK_LINK PROPERTY STRINGS static-runtime shared static)
if(NOT LINKWALK_LINK MATCHES "^(static-runtime|shared|static)$")
    message(FATAL_ERROR "LINKWALK_LINK must be static-runtime, shared or static, "
        "not '${LINKWALK_LINK}'")
endif()
if(LINKWALK_LINK STREQUAL "static" AND NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    message(FATAL_ERROR "LINKWALK_LINK=static is for Linux, where the C library can be linked in")
endif()

# Whether a static executable can be static-pie: the C library has rcrt1.o, the start file that
# relocates a program at start-up. The static link and the benchmarks ask.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=rcrt1.o
        OUTPUT_VARIABLE rcrt1 OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${rcrt1}")
        set(LINKWALK_STATIC_PIE ON)
    endif()
endif()

add_library(linkwalk_link INTERFACE)
if(LINKWALK_LINK STREQUAL "static-runtime")
    if(MSVC)
        # MSVC builds every object for the runtime it is linked with, so it is chosen for every
        # target.
        set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    elseif(APPLE)
        message(FATAL_ERROR "Apple's toolchain links libc++ only as a shared library: "
            "use -DLINKWALK_LINK=shared")
    elseif(MINGW)
        # Windows' own DLLs stay shared; the C++ runtime, libgcc and the threads library go in.
        target_link_options(linkwalk_link INTERFACE -static)
    else()
        target_link_options(linkwalk_link INTERFACE -static-libstdc++ -static-libgcc)
    endif()
elseif(LINKWALK_LINK STREQUAL "static")
    # A static executable needs no loader and no library: the fastest start there is. It is
    # position-independent (static-pie), so that the kernel still places it at random, where the C
    # library has the start file that relocates it; otherwise it is a plain static one, at a fixed
    # address.
    if(LINKWALK_STATIC_PIE)
        # What CMake links a position-independent executable with, -pie, becomes -static-pie.
        set(CMAKE_CXX_LINK_OPTIONS_PIE -fPIE -static-pie)
        set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    else()
        message(STATUS "Linking: this C library has no rcrt1.o, "
            "so linkwalk is static but not static-pie")
        target_link_options(linkwalk_link INTERFACE -static)
    endif()
endif()

# Only the libraries the program uses are loaded at each run. Debian's GCC asks the linker for this
# itself; clang does not, and every run would load libm.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:--as-needed" LINKWALK_LINKER_AS_NEEDED)
if(LINKWALK_LINKER_AS_NEEDED)
    add_link_options(LINKER:--as-needed)
endif()
