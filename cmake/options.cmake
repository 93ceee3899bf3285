# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Every LINKWALK_* setting that configure takes (cmake -DNAME=VALUE), each with its default, in
# every build, whichever part reads it. The presets set them where a build needs other values.
#
# Three are not declared here: two are read by a toolchain file, before this file, and one has a
# default that depends on the C++ library configure finds:
#   LINKWALK_ARCH          the target of cmake/debian-cross.cmake, a Debian architecture of
#                          tools/architectures; no default: each cross preset sets it
#   LINKWALK_WASI_SYSROOT  the root cmake/wasi.cmake compiles against (default: wasi-sysroot in
#                          the build folder, which it makes)
#   LINKWALK_LINK          static-runtime, shared or static (cmake/runtime-link.cmake); default:
#                          shared with libc++ or MSVC, else static-runtime
# Each tool configure finds (LINKWALK_BASH, LINKWALK_NODE, LINKWALK_QEMU, ...) is a cache setting
# too: give another path to use another.

# What is built, and how.
option(LINKWALK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(LINKWALK_HARDEN
    "Build with the toolchain's hardening: fortified calls, stack protection, a read-only image"
    ON)
option(LINKWALK_SANITIZE
    "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LINKWALK_COVERAGE
    "Build everything with gcov's counters, written even by a run that fails (GCC)" OFF)
option(LINKWALK_FUZZ
    "Build print_list's fuzz target and its test, with libFuzzer and the sanitizers (Clang)" OFF)
set(LINKWALK_FUZZ_RUNS 300000 CACHE STRING "Inputs that the fuzz.print_list test runs")
set(LINKWALK_FUZZ_SECONDS 30 CACHE STRING "Seconds after which the fuzz.print_list test stops")
option(LINKWALK_BENCHMARKS "Build the benchmarks (needs Google Benchmark)" OFF)
option(LINKWALK_DIST "Add the target dist, which makes the release's downloads in build/dist" OFF)
# A WASI build's page (page/): AUTO builds it where npm and binaryen are found and says why not
# where one is missing; ON needs them, and its browser tests too; OFF leaves it out.
set(LINKWALK_PAGE AUTO CACHE STRING
    "Build linkwalk.html, the page that runs the module in a browser: AUTO (where npm is), ON, OFF")
set_property(CACHE LINKWALK_PAGE PROPERTY STRINGS AUTO ON OFF)
if(NOT LINKWALK_PAGE MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "LINKWALK_PAGE is AUTO, ON or OFF, not ${LINKWALK_PAGE}")
endif()

# The tests (BUILD_TESTING, on by default).
set(LINKWALK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's source, built with the tests where no installed GoogleTest links")
set(LINKWALK_TEST_LAUNCHER "" CACHE STRING
    "Command that runs each program under test, such as valgrind with its options (a list)")
option(LINKWALK_SOURCE_CHECKS "Add the checks of the source to the tests: clang-format, \
clang-tidy, shellcheck, ESLint, Prettier, reuse" OFF)
