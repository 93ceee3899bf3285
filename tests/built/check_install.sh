#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Installs a build into a scratch folder, once with --prefix and once staged with DESTDIR, and
# checks that the program, its manual page and its licence land where they belong and that the
# installed program writes the golden output.
# Usage: check_install.sh BUILD-DIR GOLDEN [LAUNCHER...]
#   LAUNCHER  a command to run the installed program under, such as Wine for a Windows build
# LINKWALK_TEST_PLATFORM names what the program was built for: posix (the default), windows or
# wasi (a WebAssembly module, linkwalk.wasm).
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
build=$1 golden=$2
launcher=("${@:3}")
make_scratch
program=bin/linkwalk
if [ "${LINKWALK_TEST_PLATFORM:-posix}" = windows ]; then
    # A Windows program, writing its lines in text mode: each line feed becomes CR LF.
    program=bin/linkwalk.exe
    sed 's/$/\r/' "$golden" >"$scratch/golden"
    golden=$scratch/golden
elif [ "${LINKWALK_TEST_PLATFORM:-posix}" = wasi ]; then
    program=bin/linkwalk.wasm
fi

check_tree() {
    local root=$1
    for file in "$program" share/man/man1/linkwalk.1 share/doc/linkwalk/copyright; do
        [ -f "$root/$file" ] || fail "$file is missing under $root"
    done
    "${launcher[@]}" "$root/$program" | cmp -s - "$golden" ||
        fail "the installed linkwalk does not write the golden output"
    grep -q '@PROJECT_VERSION@' "$root/share/man/man1/linkwalk.1" &&
        fail "the manual page has no version"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null ||
    fail "cmake --install --prefix failed"
check_tree "$scratch/prefix"

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr/local >/dev/null ||
    fail "DESTDIR install failed"
check_tree "$scratch/stage/usr/local"
exit "$status"
