# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The functions with which the folders that add tests (tests/, page/) add them, included by each:
# need_tool, add_skipped_test and add_script_test. Every tool the tests run is looked for on PATH,
# where the tests will run it. One that is missing stops configure, before anything is built,
# with one message naming them all; a test that has no meaning on this platform is instead listed
# as skipped, and configure prints why. Both are reported once the whole project is configured.
include_guard(GLOBAL)

# need_tool TOOL PACKAGE: notes TOOL, which Debian's PACKAGE brings, as missing unless it is on
# PATH.
function(need_tool tool package)
    find_program(tool_path ${tool} NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT tool_path)
        set_property(GLOBAL APPEND PROPERTY LINKWALK_MISSING_TOOLS "  ${tool} (Debian: ${package})")
    endif()
endfunction()
# add_skipped_test NAME REASON: a test that cannot run here, listed as skipped with its reason.
function(add_skipped_test name reason)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
    set_property(GLOBAL APPEND PROPERTY LINKWALK_SKIPPED_TESTS "  ${name}: ${reason}")
endfunction()
# Once every test is listed: the missing tools, or else the skipped tests and their reasons.
function(report_tests)
    get_property(missing GLOBAL PROPERTY LINKWALK_MISSING_TOOLS)
    if(missing)
        list(JOIN missing "\n" missing)
        message(FATAL_ERROR "The tests need tools that are not on PATH:\n${missing}\n"
            "Install them, or configure with -DBUILD_TESTING=OFF to build the program alone.")
    endif()
    get_property(skipped GLOBAL PROPERTY LINKWALK_SKIPPED_TESTS)
    if(skipped)
        list(LENGTH skipped count)
        list(JOIN skipped "\n" skipped)
        message(STATUS "${count} tests have no meaning here and are skipped:\n${skipped}")
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL report_tests)

# The platform whose text the end-to-end checks judge output as, and by whose name for it the
# install check looks for the program: windows, wasi or posix. The checks read it from their
# environment, LINKWALK_TEST_PLATFORM.
if(WIN32)
    set_property(GLOBAL PROPERTY LINKWALK_TEST_PLATFORM windows)
elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
    set_property(GLOBAL PROPERTY LINKWALK_TEST_PLATFORM wasi)
else()
    set_property(GLOBAL PROPERTY LINKWALK_TEST_PLATFORM posix)
endif()

# The checks are bash scripts. Where there is no bash, as on Windows without a POSIX shell, or
# only one too old for them, each is still listed, and skipped with the reason.
find_program(LINKWALK_BASH bash)
set(no_bash "needs bash, which is not here")
if(LINKWALK_BASH)
    # The scripts expand empty arrays under set -u, which bash allows from 4.4 on; macOS's own bash
    # is 3.2.
    execute_process(COMMAND ${LINKWALK_BASH} -c [[echo "${BASH_VERSINFO[0]}.${BASH_VERSINFO[1]}"]]
        OUTPUT_VARIABLE bash_version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT bash_version MATCHES "^[0-9]+\\.[0-9]+$")
        set(no_bash "needs bash 4.4 or later, and ${LINKWALK_BASH} does not run")
    elseif(bash_version VERSION_LESS 4.4)
        set(no_bash "needs bash 4.4 or later, and ${LINKWALK_BASH} is bash ${bash_version}")
    else()
        set(no_bash "")
    endif()
endif()
set_property(GLOBAL PROPERTY LINKWALK_NO_BASH "${no_bash}")
unset(no_bash)
unset(bash_version)
if(NOT LINKWALK_BASH AND NOT CMAKE_HOST_WIN32)
    need_tool(bash bash)
endif()

# add_script_test NAME SCRIPT [ARG...]: runs SCRIPT, a path from the calling folder, with bash and
# the ARGs, or lists NAME as skipped where bash cannot run it.
function(add_script_test name script)
    get_property(no_bash GLOBAL PROPERTY LINKWALK_NO_BASH)
    get_property(platform GLOBAL PROPERTY LINKWALK_TEST_PLATFORM)
    if(NOT no_bash)
        add_test(NAME ${name}
            COMMAND ${LINKWALK_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${ARGN})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT LINKWALK_TEST_PLATFORM=${platform})
    else()
        add_skipped_test(${name} "${script} ${no_bash}")
    endif()
endfunction()
