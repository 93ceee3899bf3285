#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The coverage build's counters: cleared before its first test runs, and read with gcovr after its
# last. The report prints the line and branch figures of src/ and leaves them in
# BUILD/coverage/summary.txt, with an HTML report in BUILD/coverage/index.html; it fails below the
# least figures it is given.
# Branches the compiler adds for exceptions are not counted: nothing the program calls can throw.
#
# Usage: coverage_report.sh clear BUILD
#        coverage_report.sh report SOURCE BUILD LEAST-LINES LEAST-BRANCHES   (percentages)
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
case $1 in
clear)
    find "$2" -name '*.gcda' -delete ;;
report)
    { source=$(cd "$2" && pwd) && build=$(cd "$3" && pwd); } || die "no folder $2 or $3"
    { rm -rf "$build/coverage" && mkdir "$build/coverage"; } || die "no folder $build/coverage"
    # gcov runs in the build folder, and gcovr names the files of src/ from the source folder.
    status=0
    gcovr --root "$source" --filter "$source/src/" --exclude-throw-branches \
        --exclude-unreachable-branches \
        --html-details "$build/coverage/index.html" --print-summary \
        --fail-under-line "$4" --fail-under-branch "$5" "$build" >"$build/coverage/summary.txt" ||
            status=$?
    cat "$build/coverage/summary.txt"
    if [ "$status" -ne 0 ]; then
        die "coverage of src/ is below $4% of lines or $5% of branches, or gcovr failed" \
            "(status $status)"
    fi
    echo "the report: $build/coverage/index.html" ;;
*)
    echo "usage: coverage_report.sh clear BUILD | report SOURCE BUILD LEAST-LINES LEAST-BRANCHES" \
        >&2
    exit 2 ;;
esac
