# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that CMakePresets.json agrees with tools/architectures, which a preset cannot read. Each
# architecture NAME has the static executable's presets: a configure preset linux-NAME (described
# as "Static Linux executable for NAME, CPU", the table's CPU column), its build preset and its
# workflow (configure, build). Each but the machine's own (amd64, the first) has the cross presets
# too: a configure preset NAME (described as "CPU, ..."), its build and test presets and its
# workflow (configure, build, test). Every preset that sets LINKWALK_ARCH is named for it. Any
# disagreement is listed, and fails the check.
# Usage: cmake -D SOURCE_DIR=DIR -P check_presets.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE_DIR}/CMakePresets.json presets)
file(STRINGS ${SOURCE_DIR}/tools/architectures lines REGEX "^[^#]")
set(faults "")

# For every preset of each kind: its name in KIND_names; for configure presets, the LINKWALK_ARCH
# it sets ("" for none) and its description; for build and test presets, their configure preset;
# for workflows, their steps as TYPE:NAME.
foreach(kind IN ITEMS configure build test workflow)
    set(${kind}_names "")
    string(JSON count LENGTH "${presets}" ${kind}Presets)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON name GET "${presets}" ${kind}Presets ${i} name)
        list(APPEND ${kind}_names ${name})
        if(kind STREQUAL "configure")
            string(JSON arch ERROR_VARIABLE none GET "${presets}" configurePresets ${i}
                cacheVariables LINKWALK_ARCH)
            if(none)
                set(arch "")
            endif()
            set(arch_of_${name} "${arch}")
            string(JSON display ERROR_VARIABLE none GET "${presets}" configurePresets ${i}
                displayName)
            set(display_of_${name} "${display}")
        elseif(kind STREQUAL "workflow")
            set(steps "")
            string(JSON step_count LENGTH "${presets}" workflowPresets ${i} steps)
            math(EXPR last_step "${step_count} - 1")
            foreach(j RANGE ${last_step})
                string(JSON type GET "${presets}" workflowPresets ${i} steps ${j} type)
                string(JSON step GET "${presets}" workflowPresets ${i} steps ${j} name)
                list(APPEND steps ${type}:${step})
            endforeach()
            set(steps_of_${name} "${steps}")
        else()
            string(JSON configure ERROR_VARIABLE none GET "${presets}" ${kind}Presets ${i}
                configurePreset)
            set(${kind}_configure_of_${name} "${configure}")
        endif()
    endforeach()
endforeach()

# expect_presets ARCH NAME DESCRIPTION KIND...: ARCH's preset NAME of each KIND (configure,
# build, test; workflow always) is there and agrees with the table.
function(expect_presets arch name description)
    set(steps "")
    foreach(kind IN LISTS ARGN)
        list(APPEND steps ${kind}:${name})
        if(NOT name IN_LIST ${kind}_names)
            list(APPEND faults "no ${kind} preset ${name}, for ${arch} of tools/architectures")
        elseif(kind STREQUAL "configure")
            if(NOT arch_of_${name} STREQUAL arch AND NOT arch STREQUAL native_arch)
                list(APPEND faults
                    "the preset ${name} sets LINKWALK_ARCH '${arch_of_${name}}', not ${arch}")
            endif()
            string(FIND "${display_of_${name}}" "${description}" at)
            if(at EQUAL -1)
                list(APPEND faults
                    "the preset ${name}'s displayName does not say \"${description}\"")
            endif()
        elseif(NOT ${kind}_configure_of_${name} STREQUAL name)
            list(APPEND faults
                "the ${kind} preset ${name} takes '${${kind}_configure_of_${name}}', not ${name}")
        endif()
    endforeach()
    if(NOT name IN_LIST workflow_names)
        list(APPEND faults "no workflow preset ${name}, for ${arch} of tools/architectures")
    elseif(NOT steps_of_${name} STREQUAL steps)
        list(JOIN steps_of_${name} ", " have)
        list(JOIN steps ", " want)
        list(APPEND faults "the workflow ${name}'s steps are ${have}, not ${want}")
    endif()
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

set(arches "")
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" arch "${line}")
    # The CPU column: what follows the six single-word columns.
    string(REGEX REPLACE "^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +" "" description "${line}")
    if(description STREQUAL line)
        list(APPEND faults "the line of ${arch} in tools/architectures lacks a column")
    endif()
    list(APPEND arches ${arch})
    if(NOT native_arch)
        set(native_arch ${arch})
    else()
        expect_presets(${arch} ${arch} "${description}" configure build test)
    endif()
    expect_presets(${arch} linux-${arch} "Static Linux executable for ${arch}, ${description}"
        configure build)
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
