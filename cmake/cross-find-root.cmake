# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Included by each cross toolchain file once it has named the target's root (CMAKE_FIND_ROOT_PATH
# or CMAKE_SYSROOT): libraries, headers and packages are looked for in that root alone, and the
# programs the build runs, which are the host's, outside it.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
