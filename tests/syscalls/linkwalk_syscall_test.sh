#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs the built program under strace and makes its system calls fail, one call in each run, from
# the first call its main makes to the last before its exit, which no kernel fails. Every run must
# either complete exactly or stop with status 1 and an exact report, leaving on standard output
# only complete lines of a complete run.
# strace's log of each run shows, besides, that every write to standard output held whole lines
# and that nothing was written to it after a write had failed.
#
# Usage: linkwalk_syscall_test.sh CASE LINKWALK GOLDEN
#   CASE      KIND-MODE. KIND is writes (each write fails in turn, with each errno below) or calls
#             (each other call fails in turn). MODE is what standard output is: file; terminal,
#             a pseudo-terminal of script's, standard input too; unbuffered, a file with stdbuf
#             -o0's library preloaded (stdbuf itself would hide the program from strace's
#             injection); or starved, a file with a data limit that leaves no heap from main on,
#             not even for a stdio buffer. Two more tell the streams apart: terminal-stdout, the
#             terminal with standard input from /dev/null, and terminal-stdin, a file with standard
#             input from the terminal. On a terminal each line is written as it completes; to
#             anything else the whole run goes in one write.
#   LINKWALK  the program as it ships
#   GOLDEN    the nine lines of a complete run
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
# The terminal's text is compared byte for byte: a shell that script starts must not warn there
case_name=$1 linkwalk=$2 golden=$3 here=$(cd "$(dirname "$0")" && pwd)
kind=${case_name%%-*} mode=${case_name#*-}

make_scratch
out=$scratch/out err=$scratch/err trace=$scratch/trace

# shellcheck source=../e2e/reports.sh
. "$(dirname "$0")/../e2e/reports.sh"
write_errors=(EIO ENOSPC EAGAIN EPIPE)
heap_report=$(heap_report $'\n')

status=0 runs=0 completed=0 reported=0
run_name="the run without failures"
fail_context="$case_name, $run_name"

preload=() data_limit='' stdin_from='' stdout_to=''
case $mode in
terminal-stdout) stdin_from=/dev/null ;;
terminal-stdin) stdout_to=$out ;;
esac
if [ "$mode" = unbuffered ]; then
    # stdbuf's library, preloaded into linkwalk alone, not into strace: it is in a folder whose
    # name stdbuf holds (/usr/libexec/coreutils on Debian and Fedora), as stdbuf finds it.
    libstdbuf=
    while read -r folder; do
        [ -f "$folder/libstdbuf.so" ] && { libstdbuf=$folder/libstdbuf.so; break; }
    done < <(grep -aoE '/[[:alnum:]/._-]+' "$(command -v stdbuf)")
    [ -n "$libstdbuf" ] || die "coreutils' libstdbuf.so, which stdbuf preloads, is not found"
    preload=(-E LD_PRELOAD="$libstdbuf" -E _STDBUF_O=0)
fi

# run [STRACE-OPTION...]: runs linkwalk once under strace, with address randomisation off so that
# the program break repeats from run to run, through launch.sh, which sets the data limit and the
# streams. Leaves strace's log in $trace, standard output in $out (a terminal's line ends made line
# feeds), standard error in $err and the exit status in $ran.
run() {
    local command=(setarch -R strace -o "$trace" -s 4096 "$@" "${preload[@]}"
        sh "$here/launch.sh" "$data_limit" "$linkwalk" "$err" "$stdin_from" "$stdout_to")
    case $mode in
    terminal*)
        # script takes one command line, for the user's shell (dash, say): quoted word by word.
        timeout -k 5 30 script -qec \
            "$(printf '%q ' "${command[@]}") 2>$(printf %q "$scratch/strace.err")" \
            /dev/null </dev/null | tr -d '\r' >"$scratch/terminal"; ran=${PIPESTATUS[0]}
        [ -n "$stdout_to" ] || mv "$scratch/terminal" "$out" ;;
    *)
        timeout -k 5 30 "${command[@]}" >"$out" 2>"$scratch/strace.err"; ran=$? ;;
    esac
}

# judge REPORT...: the run just made either completed exactly or stopped with status 1 and one of
# the REPORTs, after complete lines of a complete run. Its writes to standard output each held
# whole lines, and none came after one that failed.
judge() {
    runs=$((runs + 1))
    if [ "$ran" -eq 0 ]; then
        completed=$((completed + 1))
        cmp -s "$golden" "$out" || fail "exit status 0, but standard output is not a complete run"
        [ ! -s "$err" ] || fail "exit status 0, but standard error was: $(od -c "$err")"
    elif [ "$ran" -eq 1 ]; then
        reported=$((reported + 1))
        head -n "$(wc -l <"$out")" "$golden" | cmp -s - "$out" ||
            fail "standard output is not complete lines of a complete run: $(od -c "$out")"
        # Command substitution drops trailing line feeds; a report must end with exactly one.
        local actual allowed matched=
        actual=$(cat "$err"; echo x)
        for allowed in "$@"; do
            [ "$actual" != "${allowed:+$allowed$'\n'}x" ] || matched=yes
        done
        [ -n "$matched" ] || fail "standard error was: $(od -c "$err")"
    else
        fail "exit status $ran (124: did not end; above 128: a signal)"
    fi
    awk '/^write\(1, / {
             if (failed) { print "written after a write had failed: " $0; bad = 1 }
             if ($0 !~ /\\n", [0-9]+\) += /) { print "not whole lines: " $0; bad = 1 }
             if ($0 ~ /\) += -1 /) failed = 1
         }
         END { exit bad }' "$trace" >"$scratch/trace-faults" ||
        fail "in strace's log: $(cat "$scratch/trace-faults")"
}

# Starved: the least data limit at which the run gets as far as main, which then finds no heap.
if [ "$mode" = starved ]; then
    for kb in $(seq 64 8 1024); do
        data_limit=$kb
        run
        [ "$ran" -eq 127 ] || break
    done
    if [ "$ran" -ne 1 ] || ! cmp -s "$err" <(printf '%s\n' "$heap_report"); then
        fail "no data limit gave the heap report (status $ran at $kb KiB)"
        exit 1
    fi
fi

# The program's own calls, listed from a run whose log gives each call's stack: every call from
# the first made from linkwalk's main on, up to those that write gcov's counters in a coverage
# build, which are not the program's. Each line: the call's name, which of that name's calls
# it is in the whole log, and for brk the program break before it, for write and close the
# descriptor.
run -k
if [ "$mode" = starved ]; then expected=1 reports=("$heap_report"); else expected=0 reports=(); fi
judge "${reports[@]}"
[ "$ran" -eq "$expected" ] || { fail "exit status $ran, expected $expected"; exit 1; }
awk -v main="/${linkwalk##*/}(main+0x" -v coverage="(linkwalk_write_coverage+0x" '
     /^ > / {
         if (!first && index($0, main)) first = n
         if (!last && index($0, coverage)) last = n - 1
         next
     }
     /^[a-z0-9_]+\(/ {
         n++
         name[n] = substr($0, 1, index($0, "(") - 1)
         occurrence[n] = ++seen[name[n]]
         if (name[n] == "brk") {
             if ($0 ~ /^brk\(NULL\)/) now = $NF
             before[n] = now
             now = $NF
         }
         if (name[n] == "write" || name[n] == "close")
             before[n] = substr($0, index($0, "(") + 1) + 0
     }
     END {
         for (i = first; first && i <= (last ? last : n); i++)
             print name[i], occurrence[i], before[i]
     }' \
    "$trace" >"$scratch/calls"
[ -s "$scratch/calls" ] || { fail "no call made from main in: $(head -n 40 "$trace")"; exit 1; }
runs=0 completed=0 reported=0

# Standard output is closed, not only flushed: an error that the system reports only at the close
# (as NFS can) must not be lost. A starved run stops before it gets there.
if [ "$mode" != starved ] && ! grep -q '^close [0-9]* 1$' "$scratch/calls"; then
    fail "standard output is never closed, so an error reported at its close would be lost"
fi

case $kind in
writes)
    writes=$(grep -c '^write [0-9]* 1$' "$scratch/calls")
    # A terminal must show each line as soon as it is written; anything else gets the run in one
    # write (a starved run, its two lines before the report).
    case $mode in
    terminal | terminal-stdout) lines_each=yes ;;
    *) lines_each= ;;
    esac
    if [ -n "$lines_each" ] && [ "$writes" -ne "$(wc -l <"$golden")" ]; then
        fail "$writes writes for $(wc -l <"$golden") lines on a terminal"
    elif [ -z "$lines_each" ] && [ "$writes" -ne 1 ]; then
        fail "$writes writes, where standard output is not a terminal and the run must go in one"
    fi
    for error in "${write_errors[@]}"; do
        while read -r name occurrence descriptor; do
            if [ "$name" != write ] || [ "$descriptor" != 1 ]; then continue; fi
            run_name="write $occurrence failing with $error"
            fail_context="$case_name, $run_name"
            run -e inject=write:error="$error":when="$occurrence"
            # In a starved run the heap report wins over a failed write: the run was stopping
            # anyway.
            judge "$(write_report "$error")" "${reports[@]}"
        done <"$scratch/calls"
    done ;;
calls)
    while read -r name occurrence detail; do
        error=EIO injection=error=EIO no_report=() must_report=
        case $name in
        # The kernel never fails these: a process that asks to end, ends. Made to fail, the C
        # library's _exit may try again or crash on purpose, as it likes; neither is a case.
        exit_group | exit) continue ;;
        # A report that cannot be written leaves standard error empty.
        write) [ "$detail" != 1 ] || continue; no_report=("") ;;
        # The close of standard output is its last chance to fail: the run must report it.
        close) [ "$detail" != 1 ] || must_report=yes ;;
        # The kernel's brk fails by leaving the break where it was.
        brk) injection=retval=$((detail)) ;;
        mmap | munmap | mremap | mprotect) error=ENOMEM injection=error=ENOMEM ;;
        esac
        run_name="$name $occurrence failing with $injection"
        fail_context="$case_name, $run_name"
        run -e inject="$name":"$injection":when="$occurrence"
        if [ -n "$must_report" ]; then
            judge "$(write_report "$error")"
            [ "$ran" -eq 1 ] || fail "exit status $ran, expected 1 and the write report"
        else
            judge "$(write_report "$error")" "$heap_report" "${no_report[@]}"
        fi
    done <"$scratch/calls" ;;
*)
    echo "unknown case: $case_name" >&2
    exit 2 ;;
esac
echo "$case_name: $runs runs with a call failed: $completed completed exactly, $reported reported"
exit "$status"
