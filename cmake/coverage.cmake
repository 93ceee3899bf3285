# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# gcov's counters in every target (GCC's --coverage), for the coverage workflow, which reads them
# with gcovr once every test has run. The tests link the program with a _Exit that writes the
# counters first (tests/coverage/), as a run that fails ends with _Exit, which writes none.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "LINKWALK_COVERAGE needs GCC's gcov, not ${CMAKE_CXX_COMPILER_ID}")
endif()
add_compile_options(--coverage)
add_link_options(--coverage)
