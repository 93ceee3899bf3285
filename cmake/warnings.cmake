# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The warnings for the project's own code, in the interface target linkwalk_warnings that every
# target of the project links; LINKWALK_WARNINGS_AS_ERRORS makes them errors.
add_library(linkwalk_warnings INTERFACE)
if(MSVC)
    # Level 4 and standard conformance. The C library's calls that MSVC calls unsafe are used as
    # the standard defines them.
    target_compile_options(linkwalk_warnings INTERFACE /W4 /permissive-
        $<$<BOOL:${LINKWALK_WARNINGS_AS_ERRORS}>:/WX>)
    target_compile_definitions(linkwalk_warnings INTERFACE _CRT_SECURE_NO_WARNINGS)
else()
    # GCC 12 or later, which has -Wbidi-chars.
    set(gcc_12 "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>>")
    target_compile_options(linkwalk_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast
        -Wcast-qual -Wcast-align -Wformat=2 -Wnull-dereference -Wnon-virtual-dtor
        -Woverloaded-virtual -Wundef -Wmissing-declarations -Wimplicit-fallthrough
        # GCC's own: code that needs an executable stack, and text that reads in another order
        # than it is stored.
        $<$<CXX_COMPILER_ID:GNU>:-Wtrampolines>
        $<${gcc_12}:-Wbidi-chars=any>
        $<$<BOOL:${LINKWALK_WARNINGS_AS_ERRORS}>:-Werror>)
endif()
