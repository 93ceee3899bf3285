#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that all the project's Markdown together stays within its limit of words, as wc -w counts
# them: what a newcomer reads is kept short, and a new sentence takes the place of an old one.
# The limit is the maintainers' (issue 40 of the tracker); this is the one place it is written.
# Usage: check_words.sh SOURCE-DIR
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
limit=9000
source_dir=${1:?usage: check_words.sh SOURCE-DIR}
mapfile -d '' -t files < <(source_files "$source_dir" | grep -z '\.md$')
[ "${#files[@]}" -gt 0 ] || die "no Markdown file in $source_dir"
# Counted as a reader's UTF-8 terminal counts them, where the machine has the locale.
utf8=C
locale -a 2>/dev/null | grep -qix 'c\.utf-\?8' && utf8=C.UTF-8
words=$(cd "$source_dir" && cat "${files[@]}" | LC_ALL=$utf8 wc -w) ||
    die "the Markdown files cannot be read"
# within COUNT: COUNT is no more than the limit.
within() { [ "$1" -le "$limit" ] || { why="$1 words, $(($1 - limit)) over"; false; }; }
check "the ${#files[@]} Markdown files hold $words words, within $limit" within "$words"
exit "$status"
