# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # $status is read by the scripts that source this file.
# Sourced by the measuring scripts, with the shell library (tools/lib.sh): prints figures against
# their budgets and keeps the verdict in the library's $status (0 while every budget holds, 1 after
# one is missed), and starts every run they measure.
# shellcheck source=../tools/lib.sh
. "${BASH_SOURCE[0]%/*}/../tools/lib.sh"

# budget NAME VALUE OP LIMIT: prints a figure and whether it keeps its budget, which OP (<=, >=
# or ==) states against LIMIT.
budget() {
    local verdict=MISSED
    if [ -n "$2" ] && awk -v v="$2" -v l="$4" -v op="$3" \
        'BEGIN { exit !(op == "<=" ? v <= l : op == ">=" ? v >= l : v == l) }'; then
        verdict=ok
    fi
    printf '%-46s %9s   (budget %s %s) %s\n' "$1" "$2" "$3" "$4" "$verdict"
    [ "$verdict" = ok ] || status=1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# empty_env COMMAND [ARGUMENT...]: runs COMMAND, found on PATH, in an empty environment. Every run
# measured is started so: the C library reads each variable at start, at a cost to every program
# alike, and some (LD_BIND_NOW, GLIBC_TUNABLES) change what the loader and the C library do, so a
# count taken in the caller's environment would depend on whoever runs the bench.
empty_env() {
    local path
    path=$(command -v "$1") || { echo "$1: not found" >&2; return 127; }
    shift
    env -i "$path" "$@"
}

# instructions PROGRAM: prints the instructions callgrind counts in one whole run of PROGRAM, or
# nothing when it counts none.
instructions() {
    empty_env valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([1-9][0-9]*\).*/\1/p'
}
