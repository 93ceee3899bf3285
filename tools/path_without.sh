# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the checks that hide tools from PATH (check_missing_tools.sh, check_dist.sh).

# path_without FOLDER TOOL...: fills FOLDER with a link to every program on PATH but each TOOL, so
# that PATH=FOLDER finds every program but those. ln makes a link for each name the first time it
# comes, as PATH would find it, and complains of the names it meets again.
path_without() {
    local folder=$1 dir path_dirs tool
    shift
    mkdir -p "$folder" || return 1
    IFS=: read -ra path_dirs <<<"$PATH"
    for dir in "${path_dirs[@]}"; do
        ln -s -t "$folder" "$dir"/* 2>/dev/null
    done
    for tool in "$@"; do
        rm -f "${folder:?}/$tool"
    done
}
