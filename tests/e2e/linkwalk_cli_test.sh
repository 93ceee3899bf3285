#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs the built program as a user or a script would, in one case of the table beside this script
# (cases, which says what each column means), and checks its standard output byte for byte, its
# standard error and its exit status.
#
# Usage: linkwalk_cli_test.sh CASE LINKWALK FAILING_LINKWALK GOLDEN [LAUNCHER...]
#   LINKWALK          the program as it ships
#   FAILING_LINKWALK  a test build whose N-th allocation fails, N from LINKWALK_FAIL_ALLOCATION;
#                     "none" where the linker cannot make one
#   GOLDEN            the nine lines of a complete run
#   LAUNCHER          a command to run each program under, such as valgrind with its options, or
#                     Wine for a Windows build
# LINKWALK_TEST_PLATFORM names what the program was built for: posix (the default), windows or
# wasi (whose text is posix's). The cases that have no meaning there are not run:
# tests/CMakeLists.txt lists them as skipped, with the reason, from their columns in the table.
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
case_name=$1 linkwalk=$2 failing=$3 golden=$4
fail_context=$case_name
launcher=("${@:5}")
run_linkwalk=("${launcher[@]}" "$linkwalk")
run_failing=("${launcher[@]}" "$failing")

make_scratch
out=$scratch/out err=$scratch/err expected=$scratch/expected

# Windows writes standard output and standard error in text mode: each line feed becomes CR LF.
eol=$'\n'
if [ "${LINKWALK_TEST_PLATFORM:-posix}" = windows ]; then
    eol=$'\r\n'
    sed 's/$/\r/' "$golden" >"$scratch/golden"
    golden=$scratch/golden
fi

# shellcheck source=reports.sh
. "$(dirname "$0")/reports.sh"
heap_report=$(heap_report "$eol")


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

# The case's line of the table: its columns, the report's words last.
line=$(awk -v name="$case_name" '$1 == name' "$(dirname "$0")/cases")
[ -n "$line" ] || die "unknown case: $case_name"
read -r _ program stdin stdout stderr expected_status output report <<<"$line"

case $program in
linkwalk) run=("${run_linkwalk[@]}") ;;
linkwalk+args) run=("${run_linkwalk[@]}" --help -v extra 'two words') ;;
# Under the data limits, the program alone: a launcher would be starved first.
data-limits) run=("$linkwalk") ;;
failing@*) run=("${run_failing[@]}") ;;
*) die "$case_name: unknown program $program" ;;
esac
# stdbuf makes standard error fully buffered: a report must still reach it before the run ends,
# which does not flush the streams.
[ "$stderr" != buffered ] || run=(stdbuf -e4096 "${run[@]}")
[[ $program != failing@* ]] || run=(env "LINKWALK_FAIL_ALLOCATION=${program#failing@}" "${run[@]}")

if [ "$stdout" = broken-pipe ]; then
    # A pipe whose reader is gone before the first write: with SIGPIPE ignored, EPIPE.
    mkfifo "$scratch/fifo"
    # shellcheck disable=SC2094 # The fifo is opened, not read or written: 3 only lets 4 open.
    exec 3<>"$scratch/fifo" 4>"$scratch/fifo" 3<&-
fi
# run_once [DATA-LIMIT-KB]: runs the case's program with its streams as the table says; its status
# goes in $ran.
run_once() {
    (
        [ -z "${1:-}" ] || ulimit -d "$1" || exit 125
        case $stdin in closed) exec <&- ;; zero) exec </dev/zero ;; esac
        case $stdout in
        file) exec >"$out" ;;
        full) exec >/dev/full ;;
        closed) exec >&- ;;
        broken-pipe) trap '' PIPE; exec >&4 ;;
        esac
        exec 4>&-
        case $stderr in
        file | buffered) exec 2>"$err" ;;
        full) exec 2>/dev/full ;;
        closed) exec 2>&- ;;
        stdout) exec 2>&1 ;;
        esac
        exec "${run[@]}"
    )
    ran=$?
    # What standard error would hold, when it was no file of its own: nothing.
    case $stderr in file | buffered) ;; *) : >"$err" ;; esac
}

# What the table expects on standard output (a file, or none) and on standard error.
case $output in
-) expected_out="" ;;
all) expected_out=$golden ;;
*+heap) { head -n "${output%+heap}" "$golden"; printf '%s%s' "$heap_report" "$eol"; } >"$expected"
    expected_out=$expected ;;
*) expected_out=$(first_lines "$output") ;;
esac
case $report in
-) expected_err="" ;;
heap) expected_err=$heap_report ;;
*) [ -n "${errno_message[$report]+known}" ] || die "$case_name: unknown report $report"
    expected_err=$(write_report "$report") ;;
esac

if [ "$program" = data-limits ]; then
    # Below some limit the program cannot even be loaded (status 127); above some other it
    # completes. Every limit between must give the case's report, and at least one must.
    reports=0
    for kb in $(seq 64 8 1024); do
        run_once "$kb"
        if [ "$ran" -eq 127 ] && [ ! -s "$out" ]; then
            continue
        elif [ "$ran" -eq "$expected_status" ]; then
            reports=$((reports + 1))
            expect "$expected_status" "$expected_out" "$expected_err"
        else
            expect 0 "$golden" ""
        fi
        [ "$status" -eq 0 ] || { echo "with a data limit of $kb KiB" >&2; break; }
    done
    [ "$reports" -gt 0 ] || fail "no data limit gave the report"
else
    run_once
    expect "$expected_status" "$expected_out" "$expected_err"
fi
exec 4>&-
exit "$status"
