# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# linkwalk.html, the page that runs the WASI module in a browser: page/linkwalk.html with its style,
# its script bundled with browser_wasi_shim by esbuild, and the stripped module put in, by
# page/build.mjs. The two npm packages are installed with npm ci (tools/npm_ci.mjs), as
# page/package-lock.json pins them, into the build folder; --prefer-offline takes them from npm's
# cache where it holds them, so a build needs no network once the cache does.
#
# LINKWALK_PAGE: AUTO builds the page where npm is found and says why not where it is missing; ON
# needs it, and its browser tests too; OFF leaves it out. Its default is the environment's
# LINKWALK_PAGE, or else AUTO.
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
if(NOT LINKWALK_NPM OR NOT LINKWALK_NODE)
    set(why "linkwalk.html, the page that runs the module in a browser, needs Node.js and npm "
        "(Debian: nodejs npm)")
    string(CONCAT why ${why})
    if(LINKWALK_PAGE STREQUAL "ON")
        message(FATAL_ERROR "${why}; install them, or configure with -DLINKWALK_PAGE=OFF")
    endif()
    message(STATUS "${why}, which are not here: the page is not built "
        "(-DLINKWALK_PAGE=OFF leaves it out quietly)")
    set(LINKWALK_PAGE_NOT_BUILT "npm or Node.js is not here (Debian: npm nodejs)")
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
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/linkwalk.html
    COMMAND ${LINKWALK_NODE} ${web}/build.mjs ${page_npm}/node_modules
        ${PROJECT_BINARY_DIR}/linkwalk.page.wasm
        ${PROJECT_BINARY_DIR}/linkwalk.html
    DEPENDS ${page_npm}/node_modules/.package-lock.json ${PROJECT_BINARY_DIR}/linkwalk.page.wasm
        ${web}/build.mjs
        ${web}/linkwalk.html ${web}/linkwalk.js ${web}/linkwalk.css
    COMMENT "Building linkwalk.html"
    VERBATIM)
add_custom_target(page ALL DEPENDS ${PROJECT_BINARY_DIR}/linkwalk.html)
