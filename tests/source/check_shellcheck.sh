#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs shellcheck over every shell script of the project, wherever it is (the autopkgtest tests and
# CI's own included): any finding, even a note, fails. It reads .shellcheckrc at the top of the
# source. Then that every script that runs, not one that is sourced (which says its shell in a
# `# shellcheck shell=` line), sets `set -u`, as the convention in tools/lib.sh says.
# Usage: check_shellcheck.sh SOURCE-DIR
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
source_dir=${1:?usage: check_shellcheck.sh SOURCE-DIR}
cd "$source_dir" || die "no folder $source_dir"
need_tools shellcheck:shellcheck
mapfile -d '' -t files < <(source_files .)
# A shell script is a file named *.sh, or one whose first line runs sh or bash.
scripts=()
for file in "${files[@]}"; do
    if [[ $file == *.sh ]] ||
        head -n 1 "$file" | grep -Eq '^#!(/usr)?/bin/(env )?(ba)?sh( |$)'; then
        scripts+=("$file")
    fi
done
[ "${#scripts[@]}" -gt 0 ] || die "no shell script found in $source_dir"
shellcheck "${scripts[@]}" && echo "shellcheck: no finding in ${#scripts[@]} scripts" || status=1
without_u=()
for script in "${scripts[@]}"; do
    grep -q '^# shellcheck shell=' "$script" || grep -q '^set -u$' "$script" ||
        without_u+=("$script")
done
if [ "${#without_u[@]}" -eq 0 ]; then
    echo "every script that runs sets set -u"
else
    fail "these scripts run without set -u: ${without_u[*]}"
fi
exit "$status"
