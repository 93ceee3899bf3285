#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Measures a whole run of linkwalk against /bin/true and prints the figures as ratios: instructions
# executed (callgrind, which repeat exactly), peak resident memory (the least of several runs), and
# how many write(2) calls standard output takes when it is a file and when it is a pipe. Every run
# is started in an empty environment, so the figures are the same whoever runs the check.
# Exits 1 when a figure is outside its budget.
# Usage: check_startup.sh LINKWALK
set -u
linkwalk=$1
# shellcheck source=budget.sh
. "$(dirname "$0")/budget.sh"
make_scratch

peak_rss_kib() {
    local least=
    for _ in 1 2 3 4 5; do
        empty_env /usr/bin/time -f %M -o "$scratch/rss" "$1" >/dev/null
        local rss; rss=$(cat "$scratch/rss")
        if [ -z "$least" ] || [ "$rss" -lt "$least" ]; then least=$rss; fi
    done
    echo "$least"
}
stdout_writes() { grep -c '^write(1,' "$1"; }

echo "== A whole run of linkwalk against /bin/true, in an empty environment"
true_instructions=$(instructions /bin/true)
linkwalk_instructions=$(instructions "$linkwalk")
echo "instructions: /bin/true $true_instructions, linkwalk $linkwalk_instructions"
budget "instructions, linkwalk / true" \
    "$(ratio "$linkwalk_instructions" "$true_instructions")" "<=" 1.2

true_rss=$(peak_rss_kib /bin/true)
linkwalk_rss=$(peak_rss_kib "$linkwalk")
echo "peak RSS (KiB): /bin/true $true_rss, linkwalk $linkwalk_rss"
budget "peak RSS, linkwalk / true" "$(ratio "$linkwalk_rss" "$true_rss")" "<=" 1.5

empty_env strace -o "$scratch/file.trace" -e trace=write "$linkwalk" >"$scratch/out"
budget "write(2) calls, standard output a file" "$(stdout_writes "$scratch/file.trace")" == 1
empty_env strace -o "$scratch/pipe.trace" -e trace=write "$linkwalk" | cat >/dev/null
budget "write(2) calls, standard output a pipe" "$(stdout_writes "$scratch/pipe.trace")" == 1
exit "$status"
