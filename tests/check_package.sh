#!/usr/bin/env bash
# Checks a built Debian package: what it holds, its control fields, a program stripped as Debian
# strips it, a manual page and a changelog compressed as Debian does it, a changelog whose latest
# entry is the package's version, and that the unpacked program writes the golden output.
# Usage: check_package.sh PACKAGE GOLDEN
set -u
package=$1 golden=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

echo "== $package"
dpkg-deb -c "$package" | tee "$scratch/contents"
for file in ./usr/bin/linkwalk ./usr/share/man/man1/linkwalk.1.gz ./usr/share/doc/linkwalk/copyright \
            ./usr/share/doc/linkwalk/changelog.gz; do
    grep -q " $file\$" "$scratch/contents" || fail "the package lacks $file"
done
dpkg-deb -f "$package" Package Version Architecture Depends Description | tee "$scratch/control"
grep -q '^Depends: .*libc6' "$scratch/control" || fail "no dependencies were computed"
[ "$(grep -c '^ ' "$scratch/control")" -gt 0 ] || fail "the description has no long part"

dpkg -x "$package" "$scratch/root"
program=$scratch/root/usr/bin/linkwalk
readelf -SW "$program" >"$scratch/sections"
for section in .symtab .comment .note; do
    grep -q " \\$section " "$scratch/sections" && fail "the program keeps its $section section"
done
"$program" | cmp -s - "$golden" || fail "the unpacked program does not write the golden output"

# gzip -9n: maximum compression (flag 02 in byte 9) and no name (flag 08 of byte 4) or time.
check_gzip_9n() {
    local file=$1 what=$2 header
    header=$(od -An -tx1 -N10 "$file" | tr -d ' \n')
    [ "${header:0:6}" = 1f8b08 ] || fail "the $what is not gzip-compressed"
    [ "${header:6:10}" = 0000000000 ] || fail "the compressed $what keeps a name or a time"
    [ "${header:16:2}" = 02 ] || fail "the $what is not compressed with -9"
    gzip -t "$file" || fail "the compressed $what is damaged"
}
check_gzip_9n "$scratch/root/usr/share/man/man1/linkwalk.1.gz" "manual page"
changelog=$scratch/root/usr/share/doc/linkwalk/changelog.gz
check_gzip_9n "$changelog" changelog

gzip -dc "$changelog" >"$scratch/changelog"
changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -SVersion) ||
    fail "the changelog is not in Debian's format"
package_version=$(dpkg-deb -f "$package" Version)
[ "$changelog_version" = "$package_version" ] ||
    fail "the changelog's latest entry is $changelog_version, the package is $package_version"
exit "$status"
