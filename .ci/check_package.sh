#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks what Debian's own tools do not check in the built package: that it holds exactly the
# program, its manual page, its copyright and its changelog, that the unpacked program writes the
# golden output, and that the packaged manual page quotes both failure reports.
# Usage: check_package.sh PACKAGE GOLDEN
set -u
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"
package=$1 golden=$2
here=$(cd "$(dirname "$0")" && pwd)
make_scratch

echo "== $package"
# The files (not the folders), in order, and nothing else.
expected='./usr/bin/linkwalk
./usr/share/doc/linkwalk/changelog.gz
./usr/share/doc/linkwalk/copyright
./usr/share/man/man1/linkwalk.1.gz'
if ! files=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort); then
    fail "dpkg-deb cannot list $package"
elif [ "$files" != "$expected" ]; then
    fail "the package's files differ from the expected ones:"
    diff <(echo "$expected") <(echo "$files") >&2
else
    echo "$files"
fi

dpkg-deb -x "$package" "$scratch/root" || fail "dpkg-deb cannot unpack $package"
"$scratch/root/usr/bin/linkwalk" >"$scratch/out" 2>"$scratch/err"
ran=$?
if [ "$ran" -ne 0 ] || ! cmp -s "$scratch/out" "$golden" || [ -s "$scratch/err" ]; then
    fail "the unpacked program exited $ran; its output or standard error is not a whole run's"
fi

# The manual page as installed: groff formats it without a warning and it quotes both reports.
gzip -dc "$scratch/root/usr/share/man/man1/linkwalk.1.gz" >"$scratch/linkwalk.1" ||
    fail "the manual page cannot be decompressed"
bash "$here/../tests/built/check_manual.sh" "$scratch/linkwalk.1" ||
    fail "the packaged manual page fails its check"
[ "$status" -eq 0 ] && echo "the package holds its four files, its program writes the golden" \
    "output, its manual page quotes both reports"
exit "$status"
