#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that tools/lib.sh's check says what failed and why, on one FAIL: line, however its
# command failed, and that the script goes on: a script of planted failures (a die, an unset
# variable under set -u, a missing command, a signal, a predicate's why) is run, and its lines read.
# Usage: check_lib.sh SOURCE-DIR
set -u
lib=$(realpath "${1:?usage: check_lib.sh SOURCE-DIR}/tools/lib.sh")
# shellcheck source=../../tools/lib.sh
. "$lib"
make_scratch

# The planted failures, each a check whose description is its case's name.
cat >"$scratch/planted.sh" <<'PLANTED'
set -u
. "$1"
declare -A table=([known]=1)
reads_unset() { echo "${table[unknown]}"; }
dies() { die "the reason it died"; }
killed() { kill -TERM "$BASHPID"; }
check unset-variable reads_unset
check missing-tool no-such-tool-of-linkwalk
check signal killed
check die dies
check why same one two
check passes true
echo "the end, with ${#failures[@]} failures"
exit "$status"
PLANTED
bash "$scratch/planted.sh" "$lib" >"$scratch/out" 2>"$scratch/err"
ran=$?
[ "$ran" -eq 1 ] || fail "the planted script exited $ran, not 1"
grep -qx 'the end, with 5 failures' "$scratch/out" ||
    fail "the planted script did not go on to its end after its checks: $(tail -n 1 "$scratch/out")"
grep -qx 'ok: passes' "$scratch/out" || fail "no \"ok: passes\" line"

# CASE: the reason its FAIL: line must give.
while read -r name reason; do
    lines=$(grep -c "^FAIL: $name: " "$scratch/err")
    if [ "$lines" -ne 1 ]; then
        fail "$name: $lines FAIL: lines, not one"
    elif ! grep -q "^FAIL: $name: .*$reason" "$scratch/err"; then
        fail "$name: the FAIL: line does not say \"$reason\": $(grep "^FAIL: $name: " \
            "$scratch/err")"
    else
        echo "ok: $name: $(grep "^FAIL: $name: " "$scratch/err")"
    fi
done <<'CASES'
unset-variable  unknown\]: unbound variable
missing-tool    no-such-tool-of-linkwalk: command not found
signal          killed by SIGTERM
die             the reason it died$
why             got "one", not "two"
CASES
[ "$status" -eq 0 ] || { echo "the planted script's standard error:"; cat "$scratch/err"; } >&2
exit "$status"
