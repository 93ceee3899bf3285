#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that a 32-bit ARM program is built for the float ABI of its Debian architecture, which the
# C library and every other library it loads share: armhf's hard-float ABI passes floating-point
# values in VFP registers and is loaded by /lib/ld-linux-armhf.so.3; armel's soft-float ABI, for
# CPUs that may have no FPU, passes them in core registers and is loaded by /lib/ld-linux.so.3. A
# program of the one cannot run on a system of the other.
# Usage: check_float_abi.sh PROGRAM soft|hard
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
program=$1 abi=$2
case $abi in
soft) other=hard loader=/lib/ld-linux.so.3 ;;
hard) other=soft loader=/lib/ld-linux-armhf.so.3 ;;
*) echo "usage: check_float_abi.sh PROGRAM soft|hard" >&2; exit 2 ;;
esac
make_scratch
readelf -hlA "$program" >"$scratch/elf" || die "readelf cannot read $program"
grep -q 'Machine: *ARM$' "$scratch/elf" || die "$program is not a 32-bit ARM program"
# says_abi ABI OTHER: the ELF header's flags name the one float ABI, and not the other.
says_abi() { grep -q "Flags:.*$1-float ABI" "$scratch/elf" &&
    ! grep -q "$2-float ABI" "$scratch/elf"; }
check "the ELF header's flags say $abi-float ABI, not $other-float" \
    says_abi "$abi" "$other"
check "loaded by $loader" grep -qF "[Requesting program interpreter: $loader]" "$scratch/elf"
# The build attribute that says floating-point arguments travel in VFP registers: only hard-float
# code has it.
if [ "$abi" = hard ]; then
    check "floating-point arguments in VFP registers (Tag_ABI_VFP_args)" \
        grep -q 'Tag_ABI_VFP_args: VFP registers' "$scratch/elf"
else
    check "no floating-point arguments in VFP registers (no Tag_ABI_VFP_args)" \
        not grep -q 'Tag_ABI_VFP_args: VFP registers' "$scratch/elf"
fi
echo "built for $(sed -n 's/^ *Tag_CPU_arch: //p' "$scratch/elf" | head -n 1)"
exit "$status"
