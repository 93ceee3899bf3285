# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# A launcher that writes down the command it runs, then runs it: the folder it runs in on the first
# line of FILE, then each word of the command on a line of its own, so that a test can run the
# same command again without reading the build tool's own files.
# Usage: cmake -P record-command.cmake -- FILE COMMAND...
math(EXPR last "${CMAKE_ARGC} - 1")
if(NOT CMAKE_ARGV3 STREQUAL "--" OR last LESS 5)
    message(FATAL_ERROR "usage: cmake -P record-command.cmake -- FILE COMMAND...")
endif()
set(words "")
foreach(index RANGE 5 ${last})
    list(APPEND words "${CMAKE_ARGV${index}}")
endforeach()
list(JOIN words "\n" lines)
file(WRITE "${CMAKE_ARGV4}" "${CMAKE_CURRENT_BINARY_DIR}\n${lines}\n")
execute_process(COMMAND ${words} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${words}: ${status}")
endif()
