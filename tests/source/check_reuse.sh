#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs reuse lint on the project: every file must name its copyright holder and its licence, in
# its own SPDX lines or in REUSE.toml. REUSE.toml is read by reuse 4 and later only; an older reuse
# (Debian 12 has 1.1) would report every file that REUSE.toml covers as unlicensed, so this
# machine's reuse is run only where it reads REUSE.toml, and is otherwise reported as too old.
#
# Usage: check_reuse.sh SOURCE-DIR [SUITE]
#   SUITE  run the reuse of that Debian suite (trixie, ...), in the day's minimal root of it with
#          reuse installed (minimal_root.sh makes and keeps it), on a copy of the files git tracks;
#          without it, this machine's reuse, where it is new enough
# With SUITE it must run as root, with mmdebstrap and unshare. Without it, a reuse too old for
# REUSE.toml ends the check with status 77, which ctest counts as skipped, after saying why.
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"

self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
source_dir=${1:?usage: check_reuse.sh SOURCE-DIR [SUITE]} suite=${2:-}

if [ -z "$suite" ]; then
    command -v reuse >/dev/null || die \
        "reuse is not on PATH (Debian: reuse, 4 or later, as in Debian 13)"
    # reuse 1 says "reuse 1.1.2", reuse 5 "reuse, version 5.0.2".
    version=$(reuse --version | head -n 1 | grep -Eo '[0-9]+(\.[0-9]+)+' | head -n 1)
    if [ "${version%%.*}" -lt 4 ] 2>/dev/null; then
        echo "skipped: reuse $version reads .reuse/dep5 but not REUSE.toml, which needs reuse 4" \
            "or later (Debian 13's reuse); as root, bash tests/source/check_reuse.sh . trixie" \
            "runs Debian 13's, as CI does"
        exit 77
    fi
    [ -n "$version" ] || die "reuse --version does not say which version it is"
    cd "$source_dir" && reuse lint
    exit
fi

# shellcheck source=../../tools/minimal_root.sh
. "$(dirname "$self")/../../tools/minimal_root.sh"
unpacked_minimal_root "$suite" reuse
# The source's files, as a clone has them: what is built or left in the work tree is no part
# of the project.
mkdir "$root/source" || die "no folder $root/source"
source_files "$source_dir" | tar -C "$source_dir" --null -T - -cf - |
    tar -C "$root/source" -xf - || die "the source could not be copied in"
step "reuse lint of $suite, in $base"
in_root "$root" LC_ALL=C.UTF-8 sh -c 'cd /source && reuse --version | head -n 1 && reuse lint'
