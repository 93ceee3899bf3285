# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The course package's tests (page/scorm.cmake makes it), included by page/CMakeLists.txt once the
# page's own tests are listed: the page's LMS adapter (lms.js) in Node; the package itself,
# against the SCORM 1.2 schemas with xmllint; and the package served as an LMS serves it, run by
# scorm-again in each browser the page's tests run in. The schemas and scorm-again are npm
# packages, installed at build time as page/tests/lms/package-lock.json pins them.
if(LINKWALK_NODE)
    add_test(NAME page.lms COMMAND ${LINKWALK_NODE} ${CMAKE_CURRENT_LIST_DIR}/lms.test.mjs)
else()
    add_skipped_test(page.lms "Node.js is not installed (Debian: nodejs)")
endif()
if(LINKWALK_SCORM_NOT_MADE)
    foreach(test IN ITEMS page.scorm-package page.scorm-chromium page.scorm-firefox)
        add_skipped_test(${test} "linkwalk-scorm12.zip is not made: ${LINKWALK_SCORM_NOT_MADE}")
    endforeach()
    return()
endif()
set(package ${LINKWALK_SCORM_PACKAGE})
set(lms_npm ${PROJECT_BINARY_DIR}/page-lms-npm)
page_npm_ci(${CMAKE_CURRENT_LIST_DIR}/lms ${lms_npm} "the LMS tests'")
add_custom_target(page_lms_tests ALL DEPENDS ${lms_npm}/node_modules/.package-lock.json)
find_program(LINKWALK_XMLLINT xmllint NO_CACHE)
if(LINKWALK_XMLLINT)
    add_test(NAME page.scorm-package
        COMMAND ${LINKWALK_NODE} ${CMAKE_CURRENT_LIST_DIR}/scorm-package.test.mjs
            ${lms_npm}/node_modules ${LINKWALK_XMLLINT} ${LINKWALK_ZIP} ${package}
            ${PROJECT_BINARY_DIR}/linkwalk.html ${PROJECT_VERSION}
            ${PROJECT_SOURCE_DIR}/debian/changelog)
elseif(LINKWALK_PAGE STREQUAL "ON")
    need_tool(xmllint libxml2-utils)
else()
    add_skipped_test(page.scorm-package "xmllint is not installed (Debian: libxml2-utils)")
endif()
# In each browser the page's own tests run in, with their puppeteer-core; where the page's tests
# cannot run, they say why, and these are skipped.
foreach(browser IN ITEMS "chromium:chrome" "firefox:firefox")
    string(REPLACE ":" ";" browser ${browser})
    list(GET browser 0 name)
    list(GET browser 1 kind)
    if(LINKWALK_${kind} AND TARGET page_tests)
        add_test(NAME page.scorm-${name}
            COMMAND ${LINKWALK_NODE} ${CMAKE_CURRENT_LIST_DIR}/scorm.test.mjs
                ${page_tests_npm}/node_modules ${lms_npm}/node_modules
                ${PROJECT_BINARY_DIR}/page-npm/node_modules ${kind} ${LINKWALK_${kind}} ${package}
                ${CMAKE_COMMAND})
        set_tests_properties(page.scorm-${name} PROPERTIES TIMEOUT 300)
    else()
        add_skipped_test(page.scorm-${name} "page.${name} cannot run here, as it says")
    endif()
endforeach()
