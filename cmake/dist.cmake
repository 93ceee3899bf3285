# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The release, when LINKWALK_DIST is on (the dist preset): the target dist runs dist/dist.sh, which
# makes every download from the files of this source tree, checks them, and puts them in
# build/dist.
find_program(LINKWALK_DIST_BASH bash DOC "The shell that runs dist/dist.sh")
if(NOT LINKWALK_DIST_BASH)
    message(FATAL_ERROR "The release is made by a bash script: install bash")
endif()
add_custom_target(dist
    COMMAND ${LINKWALK_DIST_BASH} ${PROJECT_SOURCE_DIR}/dist/dist.sh ${PROJECT_SOURCE_DIR}
    USES_TERMINAL VERBATIM)
