# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# linkwalk.html, the page that runs the WASI module in a browser: page/linkwalk.html with its style,
# its script bundled with browser_wasi_shim by esbuild, and the stripped module put in, by
# page/build.mjs. The two npm packages are installed with npm ci (tools/npm_ci.mjs), as
# page/package-lock.json pins them, into the build folder; --prefer-offline takes them from npm's
# cache where it holds them, so a build needs no network once the cache does.
#
# The page's step-through replays two recordings of a run, each a copy of a module that calls the
# page at every load and store, made by page/record.mjs with binaryen's wasm-opt: one of
# linkwalk.wasm itself, its source lines read from the same build with -g added
# (linkwalk-lines.wasm); one of a variant whose insert_after makes its two stores the other way
# round (linkwalk-wrong-order.wasm, from page/insert_after_wrong_order.cpp), built for the page
# alone: neither is installed.
#
# LINKWALK_PAGE: AUTO builds the page where npm and binaryen are found and says why not where one
# is missing; ON needs them, and its browser tests too; OFF leaves it out. Its default is the
# environment's LINKWALK_PAGE, or else AUTO.
if(DEFINED ENV{LINKWALK_PAGE})
    set(page_default $ENV{LINKWALK_PAGE})
else()
    set(page_default AUTO)
endif()
set(LINKWALK_PAGE ${page_default} CACHE STRING
    "Build linkwalk.html, the page that runs the module in a browser: AUTO (where npm is), ON, OFF")
set_property(CACHE LINKWALK_PAGE PROPERTY STRINGS AUTO ON OFF)
if(NOT LINKWALK_PAGE MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "LINKWALK_PAGE is AUTO, ON or OFF, not ${LINKWALK_PAGE}")
endif()

# Why the page is not built, for the tests that are skipped without it; empty when it is.
set(LINKWALK_PAGE_NOT_BUILT "LINKWALK_PAGE is OFF")
if(LINKWALK_PAGE STREQUAL "OFF")
    message(STATUS "linkwalk.html is not built: LINKWALK_PAGE is OFF")
    return()
endif()
find_program(LINKWALK_NPM npm DOC "npm, which installs what builds linkwalk.html")
find_program(LINKWALK_WASM_OPT wasm-opt
    DOC "binaryen's wasm-opt, which makes the step-through's recordings")
foreach(tool IN ITEMS objdump symbolizer)
    string(TOUPPER ${tool} name)
    find_program(LINKWALK_LLVM_${name} NAMES llvm-${tool}-14 llvm-${tool}
        DOC "LLVM's llvm-${tool}, which the step-through's source lines are read with")
endforeach()
set(missing "")
foreach(need IN ITEMS "NODE:Node.js:nodejs" "NPM:npm:npm" "WASM_OPT:binaryen's wasm-opt:binaryen"
        "LLVM_OBJDUMP:llvm-objdump:llvm-14" "LLVM_SYMBOLIZER:llvm-symbolizer:llvm-14")
    string(REPLACE ":" ";" need ${need})
    list(GET need 0 variable)
    if(NOT LINKWALK_${variable})
        list(GET need 1 tool)
        list(GET need 2 package)
        list(APPEND missing "${tool} (Debian: ${package})")
    endif()
endforeach()
if(missing)
    list(JOIN missing ", " missing)
    set(why "linkwalk.html, the page that runs the module in a browser, needs ${missing}")
    if(LINKWALK_PAGE STREQUAL "ON")
        message(FATAL_ERROR "${why}; install them, or configure with -DLINKWALK_PAGE=OFF")
    endif()
    message(STATUS "${why}, which are not here: the page is not built "
        "(-DLINKWALK_PAGE=OFF leaves it out quietly)")
    set(LINKWALK_PAGE_NOT_BUILT "it needs ${missing}")
    return()
endif()
set(LINKWALK_PAGE_NOT_BUILT "")

# page_npm_ci PINS PREFIX WHAT: installs what PINS/package-lock.json pins into PREFIX/node_modules
# at build time (tools/npm_ci.mjs, from npm's cache where it holds the packages), saying it is
# for WHAT; its output is PREFIX/node_modules/.package-lock.json.
function(page_npm_ci pins prefix what)
    add_custom_command(OUTPUT ${prefix}/node_modules/.package-lock.json
        COMMAND ${CMAKE_COMMAND} -E env NPM=${LINKWALK_NPM}
            ${LINKWALK_NODE} ${PROJECT_SOURCE_DIR}/tools/npm_ci.mjs ${pins} ${prefix}
        DEPENDS ${pins}/package.json ${pins}/package-lock.json
        COMMENT "Installing ${what} npm packages (npm ci, from the cache where it holds them)"
        VERBATIM)
endfunction()

set(page_npm ${CMAKE_BINARY_DIR}/page-npm)
set(web ${CMAKE_CURRENT_SOURCE_DIR})
page_npm_ci(${web} ${page_npm} "the page's")
# The module goes in stripped: its names and debug information would triple the page.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/linkwalk.page.wasm
    COMMAND ${CMAKE_STRIP} -o ${PROJECT_BINARY_DIR}/linkwalk.page.wasm $<TARGET_FILE:linkwalk>
    DEPENDS linkwalk
    VERBATIM)
# The two programs the step-through records, compiled as linkwalk is but with -g, for their lines.
set(src ${PROJECT_SOURCE_DIR}/src)
foreach(program IN ITEMS lines wrong-order)
    set(target linkwalk_${program})
    string(MAKE_C_IDENTIFIER ${target} target)
    add_executable(${target} ${src}/linkwalk.cpp)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME linkwalk-${program})
    target_include_directories(${target} PRIVATE ${src})
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_options(${target} PRIVATE -g)
    target_link_libraries(${target} PRIVATE linkwalk_link)
endforeach()
target_sources(linkwalk_lines PRIVATE ${src}/node_list.cpp)
target_sources(linkwalk_wrong_order PRIVATE ${web}/insert_after_wrong_order.cpp)
# Each recording: the module stripped, as the page holds linkwalk's, made into its recording copy.
set(recordings "")
foreach(recording IN ITEMS "in-order:linkwalk.page.wasm:linkwalk_lines"
        "wrong-order:linkwalk-wrong-order.page.wasm:linkwalk_wrong_order")
    string(REPLACE ":" ";" recording ${recording})
    list(GET recording 0 name)
    list(GET recording 1 module)
    list(GET recording 2 lines)
    set(module ${PROJECT_BINARY_DIR}/${module})
    if(NOT name STREQUAL "in-order")
        add_custom_command(OUTPUT ${module}
            COMMAND ${CMAKE_STRIP} -o ${module} $<TARGET_FILE:${lines}>
            DEPENDS ${lines}
            VERBATIM)
    endif()
    set(json ${PROJECT_BINARY_DIR}/recording-${name}.json)
    add_custom_command(OUTPUT ${json}
        COMMAND ${LINKWALK_NODE} ${web}/record.mjs ${LINKWALK_WASM_OPT} ${LINKWALK_LLVM_OBJDUMP}
            ${LINKWALK_LLVM_SYMBOLIZER} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${module}
            $<TARGET_FILE:${lines}> ${json}
        DEPENDS ${module} ${lines} ${web}/record.mjs
        COMMENT "Recording copy ${name} of the page's step-through (wasm-opt --instrument-memory)"
        VERBATIM)
    list(APPEND recordings ${json})
endforeach()

add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/linkwalk.html
    COMMAND ${LINKWALK_NODE} ${web}/build.mjs ${page_npm}/node_modules
        ${PROJECT_BINARY_DIR}/linkwalk.page.wasm ${recordings} ${PROJECT_BINARY_DIR}/linkwalk.html
    DEPENDS ${page_npm}/node_modules/.package-lock.json ${PROJECT_BINARY_DIR}/linkwalk.page.wasm
        ${recordings} ${web}/build.mjs ${web}/linkwalk.html ${web}/linkwalk.js ${web}/steps.js
        ${web}/draw.js ${web}/share.js
        ${web}/linkwalk.css
    COMMENT "Building linkwalk.html"
    VERBATIM)
add_custom_target(page ALL DEPENDS ${PROJECT_BINARY_DIR}/linkwalk.html)
