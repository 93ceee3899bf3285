#!/usr/bin/env bash
# Checks that a built program carries the hardening it was built for.
#   ELF: position-independent, its relocations read-only after start-up (full RELRO), stack
#   protection, and no formatted print left unfortified.
#   PE (Windows): an image that may be loaded anywhere, high in 64-bit space, with no data run as
#   code; and, as it ships alone, no DLL beyond Windows' own.
# Usage: check_hardening.sh PROGRAM [OBJDUMP]
set -u
# Every tool's output read here is the C locale's, whatever locale the caller has (one that is
# not even installed makes the shell warn on standard error).
export LC_ALL=C
program=$1 objdump=${2:-objdump}
status=0
check() {
    if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1" >&2; status=1; fi
}
if [ "$(head -c 2 "$program")" = MZ ]; then
    headers=$(mktemp)
    trap 'rm -f "$headers"' EXIT
    "$objdump" -p "$program" >"$headers" || exit 1
    for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
        check "$flag" "grep -qw $flag '$headers'"
    done
    # KERNEL32 and ADVAPI32 are part of every Windows, msvcrt is its C runtime.
    check "imports only Windows' own DLLs" \
        "! sed -n 's/^[[:space:]]*DLL Name: //p' '$headers' | grep -viqx 'kernel32.dll\|advapi32.dll\|msvcrt.dll'"
    exit "$status"
fi
check "position-independent executable" \
    "readelf -hW '$program' | grep -q 'Type:[[:space:]]*DYN'"
check "read-only relocations (GNU_RELRO)" \
    "readelf -lW '$program' | grep -q GNU_RELRO"
check "immediate binding (BIND_NOW)" \
    "readelf -dW '$program' | grep -Eq 'BIND_NOW|FLAGS.*NOW'"
check "stack protector" \
    "readelf -sW --dyn-syms '$program' | grep -q __stack_chk_fail"
# With fortified calls on, a formatted print always goes through glibc's checked __NAME_chk form,
# which also refuses a %n in a writable format; other calls do only where the compiler cannot
# prove the size (a plain memcpy may be checked already). linkwalk may make no such call at all:
# the check fails on one left unchecked, as a build without _FORTIFY_SOURCE would leave it.
check "every formatted print is fortified" \
    "! readelf -sW --dyn-syms '$program' | grep -Eqw 'UND (v?d?printf|v?fprintf)(@.*)?'"
exit "$status"
