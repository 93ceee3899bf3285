# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # Sourced: the tables are for the scripts that source it.
# Sourced by the release's scripts: reads the table of architectures beside it (architectures)
# into arches (the Debian names, in the table's order), triple and qemu (each by Debian name).
arches=()
declare -A triple=() qemu=()
while read -r arch gnu_triple qemu_cpu _; do
    case $arch in '' | '#'*) continue ;; esac
    arches+=("$arch")
    triple[$arch]=$gnu_triple
    qemu[$arch]=$qemu_cpu
done <"${BASH_SOURCE[0]%/*}/architectures"
[ "${#arches[@]}" -gt 0 ] || { echo "no architecture in ${BASH_SOURCE[0]%/*}/architectures" >&2; \
    exit 1; }
