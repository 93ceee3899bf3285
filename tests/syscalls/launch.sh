#!/bin/sh
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Stands between strace and linkwalk in linkwalk_syscall_test.sh, and then becomes linkwalk: sets
# the data limit and the streams, and gives linkwalk a standard error of its own, apart from
# strace's warnings. A POSIX shell script: script(1) may start it from dash.
# Usage: launch.sh DATA-LIMIT-KIB PROGRAM STDERR STDIN STDOUT (an empty DATA-LIMIT-KIB, STDIN or
# STDOUT leaves that as it is)
# shellcheck disable=SC3045 # Not POSIX, but dash and bash, the shells sh may be, have ulimit -d.
set -u
if [ -n "$1" ]; then ulimit -d "$1" || exit 99; fi
if [ -n "$4" ]; then exec <"$4"; fi
if [ -n "$5" ]; then exec >"$5"; fi
exec "$2" 2>"$3"
