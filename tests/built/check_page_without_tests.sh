#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that the page is built of no test code: configured again without the tests
# (BUILD_TESTING=OFF) and with the page on, no build file names a file of tests/, while the
# recorded builds do name fault/failing_malloc.cpp, the malloc that fails on request, so the check
# sees the files the page's build reads. Nothing is built.
# Usage: check_page_without_tests.sh SOURCE-DIR GENERATOR [CMAKE-ARGUMENT...]
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
source_dir=$1 generator=$2
shift 2
make_scratch

cmake -S "$source_dir" -B "$scratch/build" -G "$generator" -DBUILD_TESTING=OFF \
    -DLINKWALK_PAGE=ON "$@" >"$scratch/log" 2>&1 ||
    { cat "$scratch/log" >&2; die "configure without the tests failed"; }
# names PATH: the build files that name PATH, one a line (the sysroot's links are not followed).
names() { grep -rlF --exclude-dir=wasi-sysroot -e "$1" "$scratch/build"; }
# none_name PATH: no build file names PATH; where one does, why says which.
none_name() {
    local files
    mapfile -t files < <(names "$1")
    [ "${#files[@]}" -gt 0 ] || return 0
    why="named in $(joined ', ' "${files[@]#"$scratch/build/"}")"
    false
}
# some_name PATH: a build file names PATH.
some_name() { names "$1" >/dev/null || { why="no build file names it"; false; }; }
check "the page's recorded builds link fault/failing_malloc.cpp" \
    some_name "$source_dir/fault/failing_malloc.cpp"
check "no build file of the page without the tests names a file of tests/" \
    none_name "$source_dir/tests/"
exit "$status"
