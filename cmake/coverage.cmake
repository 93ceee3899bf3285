# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# gcov's counters in every target (GCC's --coverage), for the coverage workflow, which reads them
# with gcovr once every test has run. A run that fails ends with _Exit, which writes no counters:
# the program is linked with a _Exit that writes them first.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "LINKWALK_COVERAGE needs GCC's gcov, not ${CMAKE_CXX_COMPILER_ID}")
endif()
add_compile_options(--coverage)
add_link_options(--coverage)
add_library(linkwalk_coverage_dump STATIC tests/coverage_dump.cpp)
target_link_libraries(linkwalk_coverage_dump PRIVATE linkwalk_warnings)
target_link_libraries(linkwalk_link INTERFACE linkwalk_coverage_dump)
target_link_options(linkwalk_link INTERFACE LINKER:--wrap=_Exit)
