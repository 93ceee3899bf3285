# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Stops configure when debian/changelog, the project's one changelog, and project() name different
# versions: a release that forgot one or the other stops here, before it is built.
set_property(DIRECTORY APPEND PROPERTY
    CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^linkwalk \\(([^)]+)\\) ")
    message(FATAL_ERROR "debian/changelog does not begin with an entry for linkwalk: "
        "'${changelog_head}'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog's latest entry is version ${CMAKE_MATCH_1}, "
        "but project() "
        "says ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} to debian/changelog "
        "(dch -v ${PROJECT_VERSION}), or correct one of the two")
endif()
