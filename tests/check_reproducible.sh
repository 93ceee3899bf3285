#!/usr/bin/env bash
# Builds the Debian package twice, from two copies of the source in folders of different names and
# depths, and checks that the two packages are the same bytes. SOURCE_DATE_EPOCH is left unset, so
# the package's own default (the date of the changelog's latest entry) is what is checked.
# Usage: check_reproducible.sh SOURCE-DIR
set -u
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

build() {
    local copy=$1
    mkdir -p "$copy"
    tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf - &&
        (cd "$copy" && env -u SOURCE_DATE_EPOCH cmake --workflow --preset package) \
            >"$scratch/$(basename "$copy").log" 2>&1 ||
        { cat "$scratch/$(basename "$copy").log" >&2; echo "FAIL: the build in $copy failed" >&2; exit 1; }
}
build "$scratch/first"
build "$scratch/second/and/deeper"
first=$(echo "$scratch"/first/build/package/*.deb)
second=$(echo "$scratch"/second/and/deeper/build/package/*.deb)
if cmp "$first" "$second"; then
    echo "the two builds gave the same package: $(basename "$first"), $(sha256sum <"$first" | cut -c1-16)"
    exit 0
fi
# Say where they differ: the listings, then each file's bytes.
echo "FAIL: the two builds gave different packages" >&2
dpkg -x "$first" "$scratch/first.root" && dpkg -x "$second" "$scratch/second.root" &&
    diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2 &&
    diff -r "$scratch/first.root" "$scratch/second.root" >&2 &&
    echo "the files and their dates are alike: the archives' own headers differ" >&2
exit 1
