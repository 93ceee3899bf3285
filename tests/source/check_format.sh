#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that every C and C++ file of the project is as clang-format (.clang-format, the house
# style) would write it: prints what it would change in each file that differs, and fails if any
# does. Nothing is rewritten; `clang-format -i FILE...` does that. Then that every line of every
# other text file is within .editorconfig's max_line_length, but in the files it turns that off for.
# Usage: check_format.sh SOURCE-DIR [CLANG-FORMAT]
#   CLANG-FORMAT  the clang-format to run (default: clang-format); the style is held by Debian
#                 12's clang-format 14, and another version may break some lines otherwise
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
source_dir=${1:?usage: check_format.sh SOURCE-DIR [CLANG-FORMAT]} clang_format=${2:-clang-format}
cd "$source_dir" || die "no folder $source_dir"
need_tools "$clang_format:clang-format"
pattern='\.(c|h|cpp|hpp)$'
mapfile -d '' -t all < <(source_files .)
mapfile -t files < <(printf '%s\n' "${all[@]}" | grep -E "$pattern")
[ "${#files[@]}" -gt 0 ] || die "no C or C++ file found in $source_dir"
for file in "${files[@]}"; do
    formatted=$("$clang_format" --style=file "$file") ||
        die "$clang_format failed on $file"
    if ! diff -u --label "$file" --label "$file, formatted" "$file" - <<<"$formatted"; then
        status=1
    fi
done
version=$("$clang_format" --version)
if [ "$status" -ne 0 ]; then
    die "the files above are not in the house style ($version);" \
        "clang-format -i FILE... formats them"
fi
echo "${#files[@]} C and C++ files in the house style ($version)"

# The line length: .editorconfig's max_line_length, and the sections that turn it off, whose
# patterns (a folder's files, **/ for any folder, {A,B} for either) become the shell's.
limit=$(sed -n 's/^max_line_length = \([0-9]*\)$/\1/p' .editorconfig | head -n 1)
[ -n "$limit" ] || die ".editorconfig sets no max_line_length"
mapfile -t exempt < <(awk '/^\[/ { section = substr($0, 2, length($0) - 2) }
    /^max_line_length = off$/ { print section }' .editorconfig |
    sed 's|^\*\*/|*|' | while read -r section; do
        if [[ $section == \{*\} ]]; then tr ',' '\n' <<<"${section:1:-1}"; else echo "$section"; fi
    done)
long=0
for file in "${all[@]}"; do
    for section in "${exempt[@]}"; do
        # shellcheck disable=SC2053 # The section is a pattern.
        [[ $file == $section ]] && continue 2
    done
    # Columns are characters: the locale is UTF-8's for grep, and -I passes over binary files.
    lines=$(LC_ALL=C.UTF-8 grep -n -I -E "^.{$((limit + 1)),}" "$file") || continue
    while IFS= read -r line; do echo "$file:$line"; done <<<"$lines"
    long=$((long + 1))
done
[ "$long" -eq 0 ] || die "lines over $limit columns, above, in $long of the files"
echo "every line of every other text file within $limit columns, but where .editorconfig says not"
