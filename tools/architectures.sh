# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # Sourced: the tables are for the scripts that source it.
# Part of the shell library (it sources lib.sh): reads the table of architectures beside it
# (architectures) into arches (the Debian names, in the table's order) and, each by Debian name,
# triple, qemu, elf_machine, elf_class, float_abi and cpu. A line that lacks a column stops the
# script that sources it, naming the line and the column.
# shellcheck source=lib.sh
. "${BASH_SOURCE[0]%/*}/lib.sh"
arches=()
declare -A triple=() qemu=() elf_machine=() elf_class=() float_abi=() cpu=()
while read -r arch gnu_triple qemu_cpu machine class float description; do
    case $arch in '' | '#'*) continue ;; esac
    [ -n "$description" ] || die "tools/architectures: the line of $arch lacks a column: it needs" \
        "DEBIAN TRIPLE QEMU MACHINE CLASS FLOAT CPU, as its header says"
    case $class in ELF32 | ELF64) ;; *) die "tools/architectures: $arch's CLASS is $class," \
        "not ELF32 or ELF64" ;; esac
    case $float in - | hard | soft) ;; *) die "tools/architectures: $arch's FLOAT is $float," \
        "not hard, soft or -" ;; esac
    arches+=("$arch")
    triple[$arch]=$gnu_triple
    qemu[$arch]=$qemu_cpu
    elf_machine[$arch]=${machine//_/ }
    elf_class[$arch]=$class
    float_abi[$arch]=$float
    cpu[$arch]=$description
done <"${BASH_SOURCE[0]%/*}/architectures"
[ "${#arches[@]}" -gt 0 ] || die "no architecture in ${BASH_SOURCE[0]%/*}/architectures"
