#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that every C and C++ file of the project is as clang-format (.clang-format, the house
# style) would write it: prints what it would change in each file that differs, and fails if any
# does. Nothing is rewritten; `clang-format -i FILE...` does that.
# Usage: check_format.sh SOURCE-DIR [CLANG-FORMAT]
#   CLANG-FORMAT  the clang-format to run (default: clang-format); the style is held by Debian
#                 12's clang-format 14, and another version may break some lines otherwise
set -u
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"
source_dir=${1:?usage: check_format.sh SOURCE-DIR [CLANG-FORMAT]} clang_format=${2:-clang-format}
cd "$source_dir" || exit 1
command -v "$clang_format" >/dev/null || die "$clang_format is not on PATH (Debian: clang-format)"
# The files git tracks, or every such file of the folder where it is not a git work tree (an
# unpacked source package).
pattern='\.(c|h|cpp|hpp)$'
# The folder is a work tree's own top, not a folder within another project's work tree.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    mapfile -t files < <(git ls-files | grep -E "$pattern")
else
    # Less what builds made there: build/, and any other folder CMake built in (a package build's,
    # say), which its CMakeCache.txt marks.
    mapfile -t files < <(find . -path ./build -prune -o -type f -print | sed 's|^\./||' |
        grep -E "$pattern" |
        awk -v builds="$(find . -name CMakeCache.txt -printf '%h/\n' | sed 's|^\./||')" '
            BEGIN { n = split(builds, dirs, "\n") }
            {
                for (i = 1; i <= n; i++)
                    if (dirs[i] != "" && index($0, dirs[i]) == 1) next
                print
            }' |
        sort)
fi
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
