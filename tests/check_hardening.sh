#!/usr/bin/env bash
# Checks that a built program carries the hardening it was built for: position-independent, its
# relocations read-only after start-up (full RELRO), stack protection and fortified calls.
# Usage: check_hardening.sh PROGRAM
set -u
program=$1
status=0
check() {
    if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1" >&2; status=1; fi
}
check "position-independent executable" \
    "readelf -hW '$program' | grep -q 'Type:[[:space:]]*DYN'"
check "read-only relocations (GNU_RELRO)" \
    "readelf -lW '$program' | grep -q GNU_RELRO"
check "immediate binding (BIND_NOW)" \
    "readelf -dW '$program' | grep -Eq 'BIND_NOW|FLAGS.*NOW'"
check "stack protector" \
    "readelf -sW --dyn-syms '$program' | grep -q __stack_chk_fail"
check "fortified calls" \
    "readelf -sW --dyn-syms '$program' | grep -Eq '__[a-z]+_chk'"
exit "$status"
