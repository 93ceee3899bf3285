#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks the manual page: groff must format it without a single warning (it exits 0 either way,
# so its messages are what counts), and its DIAGNOSTICS must quote both failure reports as the
# program writes them.
# Usage: check_manual.sh PAGE
set -u
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"
page=$1
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
    echo "FAIL: groff warns about $page:" >&2
    echo "$warnings" >&2
    status=1
fi
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for report in "raised STORAGE_ERROR : heap exhausted" "raised WRITE_ERROR : standard output: "; do
    grep -qF -- "$report" <<<"$text" || { echo "FAIL: the manual lacks \"$report\"" >&2; status=1; }
done
exit "$status"
