#!/usr/bin/env bash
# Checks a built Debian package: what it holds, its control fields, a stripped program, a manual
# page compressed as Debian does it, and that the unpacked program writes the golden output.
# Usage: check_package.sh PACKAGE GOLDEN
set -u
package=$1 golden=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

echo "== $package"
dpkg-deb -c "$package" | tee "$scratch/contents"
for file in ./usr/bin/linkwalk ./usr/share/man/man1/linkwalk.1.gz ./usr/share/doc/linkwalk/copyright; do
    grep -q " $file\$" "$scratch/contents" || fail "the package lacks $file"
done
dpkg-deb -f "$package" Package Version Architecture Depends Description | tee "$scratch/control"
grep -q '^Depends: .*libc6' "$scratch/control" || fail "no dependencies were computed"
[ "$(grep -c '^ ' "$scratch/control")" -gt 0 ] || fail "the description has no long part"

dpkg -x "$package" "$scratch/root"
program=$scratch/root/usr/bin/linkwalk
readelf -SW "$program" | grep -q '\.symtab' && fail "the program is not stripped"
"$program" | cmp -s - "$golden" || fail "the unpacked program does not write the golden output"

# gzip -9n: maximum compression (flag 02 in byte 9) and no name (flag 08 of byte 4) or time.
page=$scratch/root/usr/share/man/man1/linkwalk.1.gz
header=$(od -An -tx1 -N10 "$page" | tr -d ' \n')
[ "${header:0:6}" = 1f8b08 ] || fail "the manual page is not gzip-compressed"
[ "${header:6:10}" = 0000000000 ] || fail "the compressed manual page keeps a name or a time"
[ "${header:16:2}" = 02 ] || fail "the manual page is not compressed with -9"
gzip -t "$page" || fail "the compressed manual page is damaged"
exit "$status"
