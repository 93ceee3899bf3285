# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The program's targets, defined once for linkwalk and for every variant of it (the test build
# whose allocation fails, the page's recorded builds), so that each is compiled with the project's
# warnings and flags.

# linkwalk_add_run(LIST RUN LIST-SOURCE [OPTION...]): the list and its operations, the static
# library LIST from LIST-SOURCE, and the demonstration run, the object library RUN from
# src/linkwalk.cpp linked with it, both compiled with the compile options OPTION...
function(linkwalk_add_run list run list_source)
    add_library(${list} STATIC ${list_source})
    target_include_directories(${list} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_features(${list} PUBLIC cxx_std_17)
    target_compile_options(${list} PRIVATE ${ARGN})
    target_link_libraries(${list} PRIVATE linkwalk_warnings)
    add_library(${run} OBJECT ${PROJECT_SOURCE_DIR}/src/linkwalk.cpp)
    target_compile_options(${run} PRIVATE ${ARGN})
    target_link_libraries(${run} PUBLIC ${list} PRIVATE linkwalk_warnings)
endfunction()

# linkwalk_add_failing_malloc(TARGET RUN MALLOC [OPTION...]): the program of RUN, but with the
# malloc of the source MALLOC, which runs out of heap on request (fault/failing_malloc.cpp, as
# the end-to-end tests and the page's recorded builds pass it), compiled with OPTION... It needs
# a linker that can wrap a symbol: GNU ld and LLVM's lld can, Apple's and Microsoft's cannot.
function(linkwalk_add_failing_malloc target run malloc)
    add_executable(${target} ${malloc})
    target_compile_options(${target} PRIVATE ${ARGN})
    target_link_libraries(${target} PRIVATE ${run} linkwalk_link linkwalk_warnings)
    target_link_options(${target} PRIVATE LINKER:--wrap=malloc)
    if(LINKWALK_COVERAGE)
        target_compile_definitions(${target} PRIVATE LINKWALK_COVERAGE)
    endif()
endfunction()
