# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Cross-builds linkwalk for another Linux CPU with Debian's GCC cross compiler and runs what it
# built under qemu-user.
# The target is named by its Debian architecture in LINKWALK_ARCH, which the preset sets; its GNU
# triple and qemu-user's name for its CPU are read from tools/architectures.
# Debian: apt-get install g++-TRIPLE qemu-user (for example g++-aarch64-linux-gnu)
if(NOT LINKWALK_ARCH)
    message(FATAL_ERROR "Set LINKWALK_ARCH to the target's Debian architecture, such as arm64")
endif()
# CMake reads this file again for every check it compiles, where only the variables listed here
# are known.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LINKWALK_ARCH)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tools/architectures arch_line REGEX "^${LINKWALK_ARCH} ")
if(NOT arch_line)
    message(FATAL_ERROR "LINKWALK_ARCH ${LINKWALK_ARCH} is not in tools/architectures")
endif()
string(REGEX MATCHALL "[^ ]+" arch_line "${arch_line}")
list(GET arch_line 1 LINKWALK_CROSS_TRIPLE)
list(GET arch_line 2 qemu_cpu)
string(REGEX REPLACE "-.*" "" cpu "${LINKWALK_CROSS_TRIPLE}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
set(CMAKE_C_COMPILER ${LINKWALK_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LINKWALK_CROSS_TRIPLE}-g++)

# The target's C library and headers live in Debian's cross root, /usr/TRIPLE.
set(CMAKE_FIND_ROOT_PATH /usr/${LINKWALK_CROSS_TRIPLE})
include(${CMAKE_CURRENT_LIST_DIR}/cross-find-root.cmake)

# qemu-user runs one program of the target's; -L points its loader at the target's libraries. The
# emulator is named here because a machine may have no binfmt_misc to start it by itself.
find_program(LINKWALK_QEMU qemu-${qemu_cpu}
    DOC "qemu-user's emulator of the target CPU, which runs the built programs")
if(LINKWALK_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LINKWALK_QEMU} -L /usr/${LINKWALK_CROSS_TRIPLE})
endif()
