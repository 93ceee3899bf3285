# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The Release build's default flags: -O2, as Debian builds its packages and as the benchmarks'
# budgets are measured, in place of CMake's -O3 (GCC, Clang), so that a plain configure and the
# presets build the same program. MSVC reads -O2 as /O2, its own default. Read by project()
# (CMAKE_USER_MAKE_RULES_OVERRIDE_CXX), after the compiler's defaults; CMAKE_CXX_FLAGS_RELEASE
# given to configure still wins.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
