#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs the built program as a user or a script would and checks its standard output byte for byte,
# its standard error and its exit status.
#
# Usage: linkwalk_cli_test.sh CASE LINKWALK FAILING_LINKWALK GOLDEN [LAUNCHER...]
#   LINKWALK          the program as it ships
#   FAILING_LINKWALK  a test build whose N-th allocation fails, N from LINKWALK_FAIL_ALLOCATION;
#                     "none" where the linker cannot make one
#   GOLDEN            the nine lines of a complete run
#   LAUNCHER          a command to run each program under, such as valgrind with its options, or
#                     Wine for a Windows build
# LINKWALK_TEST_PLATFORM names what the program was built for: posix (the default), windows or
# wasi (whose text is posix's). The cases that have no meaning there (on Windows: closed
# descriptors, /dev/full, a broken pipe, a data limit; under Node's WASI: closed descriptors, a
# data limit; without /dev/full, those that need it; without a failing malloc, the heap cases;
# where stdbuf cannot preload its library into the program, the cases with standard error buffered)
# are not run: tests/CMakeLists.txt lists them as skipped, with the reason, when it configures the
# tests.
set -u
# Every tool's output read here is the C locale's, whatever locale the caller has (one that is
# not even installed makes the shell warn on standard error).
export LC_ALL=C
case_name=$1 linkwalk=$2 failing=$3 golden=$4
launcher=("${@:5}")
run_linkwalk=("${launcher[@]}" "$linkwalk")
run_failing=("${launcher[@]}" "$failing")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=$scratch/out err=$scratch/err expected=$scratch/expected

# Windows writes standard output and standard error in text mode: each line feed becomes CR LF.
eol=$'\n'
if [ "${LINKWALK_TEST_PLATFORM:-posix}" = windows ]; then
    eol=$'\r\n'
    sed 's/$/\r/' "$golden" >"$scratch/golden"
    golden=$scratch/golden
fi

heap_report="${eol}raised STORAGE_ERROR : heap exhausted"
write_report() { printf '\nraised WRITE_ERROR : standard output: %s' "$1"; }

status=0
fail() { echo "FAIL ($case_name): $*" >&2; status=1; }

# expect STATUS STDOUT-FILE STDERR-TEXT: judges the run just made, whose status is in $ran.
expect() {
    [ "$ran" -eq "$1" ] || fail "exit status $ran, expected $1"
    if [ -n "$2" ] && ! cmp -s "$2" "$out"; then
        fail "standard output differs from $2:"
        diff <(od -c "$2") <(od -c "$out") >&2
    fi
    # Command substitution drops trailing line feeds; a report must end with exactly one.
    local actual
    actual=$(cat "$err"; echo x)
    [ "$actual" = "${3:+$3$eol}x" ] || fail "standard error was: $(od -c "$err")"
}

# The first N lines of a complete run: what a run stopped after them has written.
first_lines() { head -n "$1" "$golden" >"$expected"; echo "$expected"; }

case $case_name in
complete)
    "${run_linkwalk[@]}" >"$out" 2>"$err"; ran=$?
    expect 0 "$golden" "" ;;
arguments)
    "${run_linkwalk[@]}" --help -v extra 'two words' >"$out" 2>"$err"; ran=$?
    expect 0 "$golden" "" ;;
stdin-closed)
    "${run_linkwalk[@]}" <&- >"$out" 2>"$err"; ran=$?
    expect 0 "$golden" "" ;;
stdin-endless)
    # Standard input that never ends: a program that read it would not finish.
    "${run_linkwalk[@]}" </dev/zero >"$out" 2>"$err"; ran=$?
    expect 0 "$golden" "" ;;
stdout-full)
    "${run_linkwalk[@]}" >/dev/full 2>"$err"; ran=$?
    expect 1 "" "$(write_report 'No space left on device')" ;;
stdout-closed)
    "${run_linkwalk[@]}" >&- 2>"$err"; ran=$?
    expect 1 "" "$(write_report 'Bad file descriptor')" ;;
stdout-broken-pipe)
    # A pipe whose reader is gone before the first write, with SIGPIPE ignored: EPIPE.
    mkfifo "$scratch/fifo"
    # shellcheck disable=SC2094 # The fifo is opened, not read or written: 3 only lets 4 open.
    exec 3<>"$scratch/fifo" 4>"$scratch/fifo" 3<&-
    (trap '' PIPE; exec "${run_linkwalk[@]}" >&4 2>"$err"); ran=$?
    exec 4>&-
    expect 1 "" "$(write_report 'Broken pipe')" ;;
stdout-and-stderr-full)
    "${run_linkwalk[@]}" >/dev/full 2>/dev/full; ran=$?
    : >"$err"
    expect 1 "" "" ;;
stdout-and-stderr-closed)
    "${run_linkwalk[@]}" >&- 2>&-; ran=$?
    : >"$err"
    expect 1 "" "" ;;
heap-exhausted-at-*)
    # The six nodes are made after line 2 (10, 20, 30, 40) and after line 5 (15, 25).
    n=${case_name##*-}
    LINKWALK_FAIL_ALLOCATION=$n "${run_failing[@]}" >"$out" 2>"$err"; ran=$?
    if [ "$n" -le 4 ]; then lines=2; else lines=5; fi
    expect 1 "$(first_lines "$lines")" "$heap_report" ;;
heap-never-exhausted)
    # The test build itself, when no allocation fails, runs to the end: so there are six.
    LINKWALK_FAIL_ALLOCATION=7 "${run_failing[@]}" >"$out" 2>"$err"; ran=$?
    expect 0 "$golden" "" ;;
heap-report-follows-output)
    # With both streams in one file, the lines written come first, then the report.
    LINKWALK_FAIL_ALLOCATION=5 "${run_failing[@]}" >"$out" 2>&1; ran=$?
    { head -n 5 "$golden"; printf '%s%s' "$heap_report" "$eol"; } >"$expected"
    : >"$err"
    expect 1 "$expected" "" ;;
heap-really-exhausted)
    # The program as it ships, with a data limit that leaves it too little heap. Below some limit
    # it cannot even be loaded (status 127); above some other it completes. Every limit between
    # must give the heap report, and at least one must.
    reports=0
    for kb in $(seq 64 8 1024); do
        (ulimit -d "$kb" && exec "$linkwalk" >"$out" 2>"$err"); ran=$?
        if [ "$ran" -eq 127 ] && [ ! -s "$out" ]; then
            continue
        elif [ "$ran" -eq 1 ]; then
            reports=$((reports + 1))
            expect 1 "$(first_lines 2)" "$heap_report"
        else
            expect 0 "$golden" ""
        fi
        [ "$status" -eq 0 ] || { echo "with a data limit of $kb KiB" >&2; break; }
    done
    [ "$reports" -gt 0 ] || fail "no data limit gave the heap report" ;;
heap-exhausted-with-stdout-full)
    LINKWALK_FAIL_ALLOCATION=1 "${run_failing[@]}" >/dev/full 2>"$err"; ran=$?
    expect 1 "" "$heap_report" ;;
# Standard error fully buffered, as stdbuf can make it: a report must still reach it before the
# run ends, which does not flush the streams.
heap-exhausted-with-stderr-buffered)
    LINKWALK_FAIL_ALLOCATION=5 stdbuf -e4096 "${run_failing[@]}" >"$out" 2>"$err"; ran=$?
    expect 1 "$(first_lines 5)" "$heap_report" ;;
stdout-full-with-stderr-buffered)
    stdbuf -e4096 "${run_linkwalk[@]}" >/dev/full 2>"$err"; ran=$?
    expect 1 "" "$(write_report 'No space left on device')" ;;
*)
    echo "unknown case: $case_name" >&2
    exit 2 ;;
esac
exit "$status"
