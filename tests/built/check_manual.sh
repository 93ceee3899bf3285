#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks the manual page: groff must format it without a single warning (it exits 0 either way,
# so its messages are what counts), and its DIAGNOSTICS must quote both failure reports as the
# program writes them.
# Usage: check_manual.sh PAGE
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
page=$1
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
    fail "groff warns about $page:"
    echo "$warnings" >&2
fi
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for report in "raised STORAGE_ERROR : heap exhausted" "raised WRITE_ERROR : standard output: "; do
    grep -qF -- "$report" <<<"$text" || fail "the manual lacks \"$report\""
done
exit "$status"
