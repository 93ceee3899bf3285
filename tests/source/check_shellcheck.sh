#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs shellcheck over every shell script of the project, the autopkgtest tests and CI's own
# included: any finding, even a note, fails. It reads .shellcheckrc at the top of the source.
# Usage: check_shellcheck.sh SOURCE-DIR
set -u
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"
source_dir=${1:?usage: check_shellcheck.sh SOURCE-DIR}
cd "$source_dir" || exit 1
command -v shellcheck >/dev/null || die "shellcheck is not on PATH (Debian: shellcheck)"
# The scripts git tracks, or, where the folder is not a git work tree (an unpacked source
# package), every such file of it.
# The folder is a work tree's own top, not a folder within another project's work tree.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    mapfile -t scripts < <(git ls-files -- '*.sh' .ci/run 'debian/tests/*' ':!debian/tests/control')
else
    mapfile -t scripts < <(find . -path ./build -prune -o -type f \( -name '*.sh' \
        -o -path ./.ci/run -o -path './debian/tests/*' \) ! -path ./debian/tests/control -print |
        sed 's|^\./||' | sort)
fi
[ "${#scripts[@]}" -gt 0 ] || die "no shell script found in $source_dir"
shellcheck "${scripts[@]}" && echo "shellcheck: no finding in ${#scripts[@]} scripts"
