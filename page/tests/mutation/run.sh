#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Mutation testing of the page's scripts: StrykerJS, as package-lock.json here pins it, makes
# small faults in the recorder, the model, the words and the address, one at a time,
# and runs the node:test suites of page/tests/unit/ against each, over the recordings a wasi build
# made. It fails when the share of faults that some test catches is below the break threshold
# that stryker.config.mjs sets; it prints each fault that got through.
#
# Usage: run.sh [BUILD]
#   BUILD  the wasi build's folder (default: build/wasi), which must hold the recordings; the
#          packages go into BUILD/mutation-npm, the reports into BUILD/mutation (mutation.html,
#          and mutation.json, which lists every fault made and what became of it)
set -u
here=$(cd "$(dirname "$0")" && pwd) || exit 1
# shellcheck source=../../../tools/lib.sh
. "$here/../../../tools/lib.sh"
root=$(cd "$here/../../.." && pwd) || die "no source folder"
build=$(realpath "${1:-$root/build/wasi}") || die "no build folder ${1:-build/wasi}"
[ -f "$build/recording-in-order.json" ] ||
    die "$build holds no recordings: build it first (cmake --workflow --preset wasi)"
modules=$build/page-npm/node_modules
work=$build/mutation

node "$root/tools/npm_ci.mjs" "$here" "$build/mutation-npm" ||
    die "StrykerJS could not be installed from npm's cache ($here/package-lock.json)"
{ rm -rf "$work" && mkdir -p "$work"; } || die "no folder $work"
# StrykerJS copies the folder it runs in, less what its settings leave out, into a sandbox for
# each of its workers.
cd "$root" || die "no folder $root"
LINKWALK_MUTATION_WORK=$work LINKWALK_PAGE_BUILD=$build LINKWALK_PAGE_NODE_MODULES=$modules \
    node "$build/mutation-npm/node_modules/@stryker-mutator/core/bin/stryker.js" run \
    "$here/stryker.config.mjs" || fail "mutants got through the page's unit tests (above)"
exit "$status"
