# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # status and missing are for the script that sources this.
# The shell library at the bottom of the project, sourced by every script of tests/, release/,
# .ci/, bench/ and tools/ (`. "$(dirname "$0")/../tools/lib.sh"`, or the path to this file from the
# script's folder); tools/minimal_root.sh adds the minimal Debian root to it.
#
# The shell convention of every script of the project:
# - bash, with `set -u` and nothing else: no script relies on `set -e` or `pipefail`. Each
#   command whose failure matters says what follows it where it is written: `|| die ...` stops
#   the script, `|| fail ...` notes a finding and goes on, so that one run reports every finding.
#   A script stops through die, and ends with `exit "$status"`. The one exception is a script
#   that sh runs, tests/syscalls/launch.sh, as script(1) may start it from dash: it is POSIX sh,
#   with `set -u` too, and cannot source this library, which is bash's; it only sets up and execs.
# - fail MESSAGE: prints "FAIL: MESSAGE" on standard error (with fail_context, when a script sets
#   it, in brackets after FAIL) and sets status to 1.
#   die MESSAGE: prints "FAIL: MESSAGE" and exits 1 at once.
# - A check is `check DESCRIPTION COMMAND [ARG...]`: the command and its arguments as words, never
#   code in a string for eval, nor built in a string for `bash -c` where a function or an array
#   does.
# - A missing tool is named with its Debian package, as need_tools says it.
# - Every tool's output is read in the C locale, whatever the caller's (one that is not even
#   installed makes the shell warn on standard error): sourcing this file exports LC_ALL=C.
export LC_ALL=C
status=0

fail() { echo "FAIL${fail_context:+ ($fail_context)}: $*" >&2; status=1; }
die() { echo "FAIL: $*" >&2; exit 1; }
# step WHAT: announces the next step of a long script, with the time (UTC).
step() { echo "-- $(date -u +%T) $*"; }

# check DESCRIPTION COMMAND [ARG...]: runs the command in a subshell; says "ok: DESCRIPTION" if it
# succeeds, and fails DESCRIPTION if not, on one line, with the reason: what the command put in
# why, or what stopped it (a die, an unset variable under set -u, a missing command, a signal),
# or else the last line it wrote on standard error (all of which is shown). Whatever the command
# does, the script goes on. failures keeps each failure's line.
failures=()
check() {
    # Names of their own: the command sees these (bash's scope is dynamic), and may use its own.
    local check_what=$1 check_dir check_ran check_reason check_signal
    shift
    check_dir=$(mktemp -d) || die "no scratch folder"
    (
        # The command's die ends only the check, its message the reason.
        die() { echo "$*" >"$check_dir/why"; exit 1; }
        why=
        "$@"
        check_ran=$?
        [ -z "$why" ] || echo "$why" >"$check_dir/why"
        exit "$check_ran"
    ) 2>"$check_dir/err"
    check_ran=$?
    if [ "$check_ran" -eq 0 ]; then
        echo "ok: $check_what"
    else
        check_reason=$(cat "$check_dir/why" 2>/dev/null)
        [ -n "$check_reason" ] || check_reason=$(tail -n 1 "$check_dir/err")
        if [ "$check_ran" -gt 128 ] &&
            check_signal=$(kill -l "$((check_ran - 128))" 2>/dev/null); then
            check_reason="killed by SIG$check_signal${check_reason:+: $check_reason}"
        fi
        cat "$check_dir/err" >&2
        failures+=("$check_what: ${check_reason:-it exited $check_ran}")
        fail "$check_what: ${check_reason:-it exited $check_ran}"
    fi
    rm -rf "$check_dir"
}
# skip DESCRIPTION REASON: says that a check has no meaning here, and why.
skip() { echo "skipped: $1: $2"; }
# The predicates checks are made of, besides the commands themselves.
# same ACTUAL EXPECTED: the two texts are equal; where not, why says what came.
same() { [ "$1" = "$2" ] || { why="got \"$1\", not \"$2\""; false; }; }
# at_least NUMBER MINIMUM: NUMBER is an integer, at least MINIMUM (false for an empty NUMBER).
at_least() { [ "$1" -ge "$2" ] 2>/dev/null; }
# not COMMAND [ARG...]: the command fails.
not() { ! "$@"; }
# make_scratch: a new scratch folder in $scratch, removed at exit.
make_scratch() {
    scratch=$(mktemp -d) || die "no scratch folder"
    trap 'rm -rf "$scratch"' EXIT
}

# want TOOL PACKAGE: notes "TOOL (Debian: PACKAGE)" in missing when TOOL is not on PATH.
missing=()
want() { command -v "$1" >/dev/null 2>&1 || missing+=("$1 (Debian: $2)"); }
# die_if_missing: dies if a tool is missing (want), naming each and its Debian package.
die_if_missing() { [ "${#missing[@]}" -eq 0 ] || die "missing: $(joined ', ' "${missing[@]}")"; }
# need_tools TOOL:PACKAGE...: wants each TOOL, then dies if any tool is missing.
need_tools() {
    local pair
    for pair in "$@"; do
        want "${pair%%:*}" "${pair#*:}"
    done
    die_if_missing
}
# joined SEPARATOR WORD...: the words, SEPARATOR between each two.
joined() {
    local separator=$1 out=${2-} word
    shift 2 || return 0
    for word in "$@"; do
        out+=$separator$word
    done
    printf '%s\n' "$out"
}

# source_files DIR: the source's files in DIR, relative to it, each ended by a NUL: what git
# tracks where DIR is a work tree's own top (not a folder within another project's work tree), or
# else (an unpacked tarball) every file but .git's and those of the folders CMake built in
# (build/, a package build's), which their CMakeCache.txt marks.
source_files() {
    local top build prune=(-path ./.git -o -path ./build)
    top=$(cd "$1" && pwd -P) || return 1
    if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" = "$top" ]; then
        git -C "$top" ls-files -z
        return
    fi
    while IFS= read -r -d '' build; do
        prune+=(-o -path "$build")
    done < <(cd "$top" && find . -name CMakeCache.txt -printf '%h\0')
    (cd "$top" && find . \( "${prune[@]}" \) -prune -o -type f -printf '%P\0') | sort -z
}

# project_version DIR: the version that project() gives in DIR's CMakeLists.txt, its one source;
# fails where it gives none.
project_version() {
    sed -n '/^project(linkwalk/,/)/s/^ *VERSION \([0-9.]*\)$/\1/p' "$1/CMakeLists.txt" | grep .
}

# readme_section DIR: the README's "Build and run" section, the contract a new machine is held to.
readme_section() { awk '/^## / { inside = ($0 == "## Build and run") } inside' "$1/README.md"; }
# readme_packages DIR: the packages of the first apt-get install line of that section, one a line.
readme_packages() {
    readme_section "$1" | grep -o -m 1 'apt-get install [^`]*' | cut -d' ' -f3- | tr ' ' '\n' |
        grep .
}
