#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that the WebAssembly module is the same bytes whether binaryen is installed or not:
# clang's driver runs any wasm-opt it finds on PATH on every module it links with optimisation on,
# unless the link says otherwise (cmake/wasi.cmake). It looks first in the folder it was started
# from, then on PATH. The module's link, as the build ran it (cmake/record-command.cmake wrote it
# down), runs again: with the compiler started from a folder of links to every program on PATH but
# wasm-opt, as PATH, so that no wasm-opt is found; from the same with a wasm-opt that adds a
# section to every module it is given and notes that it ran; and as it is (binaryen's wasm-opt,
# where it is installed, found beside the compiler). Each must give the module the build made,
# byte for byte.
# Usage: check_wasm_opt.sh LINK_RECORD MODULE
#   LINK_RECORD  the folder the link ran in, then each word of its command, one a line
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
record=$1 module=$2
make_scratch

# The link, writing the module as $scratch/out.wasm in place of its own name.
mapfile -t link <"$record" || die "cannot read $record"
[ "${#link[@]}" -ge 2 ] || die "$record holds no folder and command"
dir=${link[0]}
link=("${link[@]:1}")
name=$(basename "$module") out=
for index in "${!link[@]}"; do
    if [ "${link[index]}" = -o ] && [ "$(basename "${link[index + 1]:-}")" = "$name" ]; then
        out=$((index + 1))
    fi
done
[ -n "$out" ] || die "no -o $name in $record"
link[out]=$scratch/out.wasm

# shellcheck source=../../tools/path_without.sh
. "$(dirname "$0")/../../tools/path_without.sh"
path_without "$scratch/without" wasm-opt
path_without "$scratch/adding" wasm-opt
cat >"$scratch/adding/wasm-opt" <<EOF
#!/bin/sh
# wasm-opt IN [OPTION...] -o OUT: OUT is IN with a custom section "wasm-opt ran" added.
in= out=
while [ \$# -gt 0 ]; do
    case \$1 in -o) out=\$2; shift ;; -*) ;; *) in=\$1 ;; esac
    shift
done
cat "\$in" >"\$out.new" && printf '\\000\\015\\014wasm-opt ran' >>"\$out.new" &&
    mv "\$out.new" "\$out"
echo "wasm-opt \$in" >>'$scratch/ran'
EOF
chmod +x "$scratch/adding/wasm-opt"

# WHAT|COMPILER|PATH: the link with that PATH, the compiler started as the build started it
# (build), or by its name from the first folder on PATH (path).
while IFS='|' read -r what compiler path; do
    rm -f "$scratch/out.wasm" "$scratch/ran"
    command=("${link[@]}")
    if [ "$compiler" = path ]; then
        command[0]=${path%%:*}/$(basename "${link[0]}")
    fi
    if ! (cd "$dir" && PATH=$path "${command[@]}") >"$scratch/log" 2>&1; then
        fail "the link with $what failed:"
        cat "$scratch/log" >&2
    elif [ -e "$scratch/ran" ]; then
        fail "the link with $what ran it: $(cat "$scratch/ran")"
    elif ! cmp -s "$scratch/out.wasm" "$module"; then
        fail "the link with $what gives another module than the build's" \
            "($(wc -c <"$scratch/out.wasm") bytes, the build's $(wc -c <"$module"))"
    else
        echo "ok: the link with $what gives the build's module, byte for byte"
    fi
done <<EOF
no wasm-opt anywhere|path|$scratch/without
a wasm-opt beside the compiler that changes every module|path|$scratch/adding
the compiler and PATH as they are ($(command -v wasm-opt || echo 'no wasm-opt'))|build|$PATH
EOF
exit "$status"
