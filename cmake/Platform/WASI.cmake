# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# What CMake needs to know of WASI, the system interface of WebAssembly programs, which CMake 3.25
# does not know by itself: a program is one module, NAME.wasm, linked statically; there are no
# shared libraries. wasi.cmake, the toolchain file beside this folder, puts it on CMake's path.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
