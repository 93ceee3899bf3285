#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that configure names the tools the tests need and the machine lacks: with strace and
# groff hidden from PATH, configuring the tests must stop, before any build file is written, with
# one message that names both, the Debian package of each, and the way to build without the tests.
# Usage: check_missing_tools.sh SOURCE-DIR GENERATOR [CMAKE-ARGUMENT...]
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
source_dir=$1 generator=$2
shift 2
make_scratch
hidden=(strace groff)

# A PATH with every program of this one but the hidden ones.
# shellcheck source=../../tools/path_without.sh
. "$(dirname "$0")/../../tools/path_without.sh"
path_without "$scratch/bin" "${hidden[@]}"

echo "configuring with ${hidden[*]} hidden from PATH"
PATH=$scratch/bin cmake -S "$source_dir" -B "$scratch/build" -G "$generator" -DBUILD_TESTING=ON \
    "$@" \
    >"$scratch/log" 2>&1
ran=$?
[ "$ran" -ne 0 ] || fail "configure succeeded"
for expected in "strace (Debian: strace)" "groff (Debian: groff-base)" "-DBUILD_TESTING=OFF"; do
    grep -qF -- "$expected" "$scratch/log" || fail "configure's output does not name \"$expected\""
done
[ "$(grep -c '^CMake Error' "$scratch/log")" -eq 1 ] ||
    fail "configure did not stop with one message"
for file in Makefile build.ninja CTestTestfile.cmake; do
    [ ! -e "$scratch/build/$file" ] || fail "configure wrote $file before it stopped"
done
[ "$status" -eq 0 ] || cat "$scratch/log" >&2
sed -n '/^CMake Error/,/^-- Configuring incomplete/p' "$scratch/log"
exit "$status"
