#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Prints the Debian packages of each GROUP of tools/packages, one a line, each once, in the order
# they first come.
# Usage: packages.sh GROUP...
set -u
here=$(dirname "$0")
# shellcheck source=architectures.sh
. "$here/architectures.sh"
[ "$#" -gt 0 ] || { echo "usage: packages.sh GROUP..." >&2; exit 2; }
# expand GROUP: the group's packages, the groups it names expanded in their place.
expand() {
    local group=$1 found='' name word
    if [ "$group" = cross ]; then
        for arch in "${arches[@]:1}"; do
            echo "g++-${triple[$arch]}"
        done
        echo qemu-user
        return
    fi
    while read -r name words; do
        [ "$name" = "$group" ] || continue
        found=yes
        for word in $words; do
            if [[ $word == @* ]]; then expand "${word#@}" || return 1; else echo "$word"; fi
        done
    done <"$here/packages"
    [ -n "$found" ] || { echo "packages.sh: no group $group in tools/packages" >&2; return 1; }
}
for group in "$@"; do
    expand "$group" || exit 1
done | awk '!seen[$0]++'
# The status of expand, not awk's.
exit "${PIPESTATUS[0]}"
