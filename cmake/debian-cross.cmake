# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Cross-builds linkwalk for another Linux CPU with Debian's GCC cross compiler and runs what it
# built under qemu-user.
# The target is named by its GNU triple in LINKWALK_CROSS_TRIPLE, which the preset sets:
# aarch64-linux-gnu, arm-linux-gnueabihf, arm-linux-gnueabi, i686-linux-gnu, powerpc64le-linux-gnu,
# riscv64-linux-gnu or s390x-linux-gnu.
# Debian: apt-get install g++-TRIPLE qemu-user (for example g++-aarch64-linux-gnu)
if(NOT LINKWALK_CROSS_TRIPLE)
    message(FATAL_ERROR "Set LINKWALK_CROSS_TRIPLE to the target's GNU triple, such as aarch64-linux-gnu")
endif()
# CMake reads this file again for every check it compiles, where only the variables listed here
# are known.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LINKWALK_CROSS_TRIPLE)

# The CPU is the triple's first part; qemu names 32-bit x86 i386, 32-bit ARM (either float ABI)
# arm and little-endian 64-bit POWER ppc64le.
string(REGEX REPLACE "-.*" "" cpu "${LINKWALK_CROSS_TRIPLE}")
set(qemu_cpu ${cpu})
if(cpu MATCHES "^i[3-6]86$")
    set(qemu_cpu i386)
elseif(cpu STREQUAL "powerpc64le")
    set(qemu_cpu ppc64le)
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
set(CMAKE_C_COMPILER ${LINKWALK_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LINKWALK_CROSS_TRIPLE}-g++)

# The target's C library and headers live in Debian's cross root, /usr/TRIPLE.
set(CMAKE_FIND_ROOT_PATH /usr/${LINKWALK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user runs one program of the target's; -L points its loader at the target's libraries. The
# emulator is named here because a machine may have no binfmt_misc to start it by itself.
find_program(LINKWALK_QEMU qemu-${qemu_cpu} DOC "qemu-user's emulator of the target CPU, which runs the built programs")
if(LINKWALK_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LINKWALK_QEMU} -L /usr/${LINKWALK_CROSS_TRIPLE})
endif()
