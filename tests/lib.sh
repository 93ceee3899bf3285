# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # status is for the script that sources this.
# What every check script needs, sourced by each (`. "$(dirname "$0")/../lib.sh"`, or the path to
# this file from the script's folder).
#
# The shell convention of every script of the project (tests/, tools/, release/, .ci/, bench/,
# debian/tests/):
# - bash, with `set -u` and nothing else: no script relies on `set -e` or `pipefail`. Each
#   command whose failure matters says what follows it where it is written: `|| die ...` stops
#   the script, `|| fail ...` notes a finding and goes on, so that one run reports every finding.
# - fail MESSAGE: prints "FAIL: MESSAGE" on standard error (with fail_context, when a script sets
#   it, in brackets after FAIL) and sets status to 1; the script ends with `exit "$status"`.
#   die MESSAGE: prints "FAIL: MESSAGE" and exits 1 at once.
# - A check is `check DESCRIPTION COMMAND [ARG...]`: the command and its arguments as words, never
#   code in a string for eval.
# - Every tool's output is read in the C locale, whatever the caller's (one that is not even
#   installed makes the shell warn on standard error): sourcing this file exports LC_ALL=C.
export LC_ALL=C
status=0

fail() { echo "FAIL${fail_context:+ ($fail_context)}: $*" >&2; status=1; }
die() { echo "FAIL: $*" >&2; exit 1; }
# check DESCRIPTION COMMAND [ARG...]: runs the command; says "ok: DESCRIPTION" if it succeeds,
# and fails DESCRIPTION if not, with the reason: what the command put in why, or else the last
# line it wrote on standard error (all of which is shown). failures keeps each failure's line.
failures=()
check() {
    local what=$1 err
    shift
    why=
    err=$(mktemp) || die "no scratch file"
    if "$@" 2>"$err"; then
        echo "ok: $what"
    else
        [ -n "$why" ] || why=$(tail -n 1 "$err")
        cat "$err" >&2
        failures+=("$what: ${why:-it failed}")
        fail "$what: ${why:-it failed}"
    fi
    rm -f "$err"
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
