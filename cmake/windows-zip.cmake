# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The Windows download, linkwalk-<version>-win64.zip: the program, the README and the licence,
# side by side, zipped by cpack (the windows workflow's last step) from a Windows build. Debian's
# package is built by debian/rules, not here.
install(TARGETS linkwalk RUNTIME DESTINATION . COMPONENT windows-zip EXCLUDE_FROM_ALL)
install(FILES README.md LICENSE DESTINATION . COMPONENT windows-zip EXCLUDE_FROM_ALL)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME linkwalk)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows-zip)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
include(CPack)
