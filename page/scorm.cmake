# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The course package, linkwalk-scorm12.zip, which an LMS imports as a SCORM 1.2 activity: the
# manifest and the page, made by page/scorm.mjs with Info-ZIP's zip from linkwalk.html as built
# here; dist releases it as linkwalk-VERSION-scorm12.zip. Its tests are page/tests/scorm.cmake's.
# LINKWALK_SCORM_NOT_MADE says why it is not made; it is empty where it is.
set(LINKWALK_SCORM_NOT_MADE "linkwalk.html is not built: ${LINKWALK_PAGE_NOT_BUILT}")
if(LINKWALK_PAGE_NOT_BUILT)
    return()
endif()

find_program(LINKWALK_ZIP zip DOC "Info-ZIP's zip, which makes the course package")
set(LINKWALK_SCORM_PACKAGE ${PROJECT_BINARY_DIR}/linkwalk-scorm12.zip)
set(package ${LINKWALK_SCORM_PACKAGE})
if(LINKWALK_ZIP)
    add_custom_command(OUTPUT ${package}
        COMMAND ${LINKWALK_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/scorm.mjs ${LINKWALK_ZIP}
            ${PROJECT_BINARY_DIR}/linkwalk.html ${PROJECT_VERSION}
            ${PROJECT_SOURCE_DIR}/debian/changelog ${package}
        DEPENDS ${PROJECT_BINARY_DIR}/linkwalk.html ${CMAKE_CURRENT_SOURCE_DIR}/scorm.mjs
            ${CMAKE_CURRENT_SOURCE_DIR}/course.js ${PROJECT_SOURCE_DIR}/debian/changelog
        COMMENT "Making the course package, linkwalk-scorm12.zip"
        VERBATIM)
    add_custom_target(scorm_package ALL DEPENDS ${package})
    set(LINKWALK_SCORM_NOT_MADE "")
elseif(LINKWALK_PAGE STREQUAL "ON")
    message(FATAL_ERROR "The course package, linkwalk-scorm12.zip, needs zip (Debian: zip); "
        "install it, or configure with -DLINKWALK_PAGE=OFF")
else()
    set(LINKWALK_SCORM_NOT_MADE "it needs zip (Debian: zip), which is not here")
    message(STATUS "linkwalk-scorm12.zip is not made: ${LINKWALK_SCORM_NOT_MADE}")
endif()

