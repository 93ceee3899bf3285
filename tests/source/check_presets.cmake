# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that CMakePresets.json agrees with tools/architectures, which a preset cannot read: each
# architecture but the machine's own (amd64) has a cross preset of its Debian name, each has a
# static preset linux-NAME, each of these a workflow too, and every preset that sets LINKWALK_ARCH
# is named for it. Any disagreement is listed, and fails the check.
# Usage: cmake -D SOURCE_DIR=DIR -P check_presets.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE_DIR}/CMakePresets.json presets)
file(STRINGS ${SOURCE_DIR}/tools/architectures lines REGEX "^[^#]")
set(faults "")

# name -> the LINKWALK_ARCH it sets ("" for none), for every configure preset.
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
set(configure_names "")
foreach(i RANGE ${last})
    string(JSON name GET "${presets}" configurePresets ${i} name)
    string(JSON arch ERROR_VARIABLE none GET "${presets}" configurePresets ${i} cacheVariables
        LINKWALK_ARCH)
    if(none)
        set(arch "")
    endif()
    list(APPEND configure_names ${name})
    set(arch_of_${name} "${arch}")
endforeach()
string(JSON count LENGTH "${presets}" workflowPresets)
math(EXPR last "${count} - 1")
set(workflow_names "")
foreach(i RANGE ${last})
    string(JSON name GET "${presets}" workflowPresets ${i} name)
    list(APPEND workflow_names ${name})
endforeach()

set(arches "")
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" arch "${line}")
    list(APPEND arches ${arch})
endforeach()
list(GET arches 0 native)
foreach(arch IN LISTS arches)
    set(expected linux-${arch})
    if(NOT arch STREQUAL native)
        list(APPEND expected ${arch})
    endif()
    foreach(name IN LISTS expected)
        if(NOT name IN_LIST configure_names)
            list(APPEND faults "no configure preset ${name}, for ${arch} of tools/architectures")
        elseif(NOT arch STREQUAL native AND NOT arch_of_${name} STREQUAL arch)
            list(APPEND faults
                "the preset ${name} sets LINKWALK_ARCH '${arch_of_${name}}', not ${arch}")
        endif()
        if(NOT name IN_LIST workflow_names)
            list(APPEND faults "no workflow preset ${name}, for ${arch} of tools/architectures")
        endif()
    endforeach()
endforeach()
foreach(name IN LISTS configure_names)
    set(arch "${arch_of_${name}}")
    if(arch AND NOT arch IN_LIST arches)
        list(APPEND faults
            "the preset ${name} sets LINKWALK_ARCH ${arch}, which tools/architectures lacks")
    elseif(arch AND NOT name MATCHES "^(linux-)?${arch}$" AND NOT name MATCHES "^(static-)?cross$")
        list(APPEND faults
            "the preset ${name} sets LINKWALK_ARCH ${arch}: name it ${arch} or linux-${arch}")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " faults)
    message(FATAL_ERROR "CMakePresets.json and tools/architectures disagree:\n  ${faults}")
endif()
list(LENGTH arches count)
message(STATUS "CMakePresets.json agrees with the ${count} architectures of tools/architectures")
