# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the measuring scripts: prints figures against their budgets and keeps the verdict in
# $status (0 while every budget holds, 1 after one is missed).
# shellcheck disable=SC2034 # $status is read by the scripts that source this file.
status=0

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
