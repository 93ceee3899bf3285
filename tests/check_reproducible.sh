#!/usr/bin/env bash
# Builds the Debian package twice, from two copies of the source, in environments that differ in
# what Debian's reprotest varies, and checks that the two packages are the same bytes: the build
# path (folders of different names and depths), the umask, the time zone, the locale and the
# clock (faketime). SOURCE_DATE_EPOCH is left unset, so the package's own default (the date of
# the changelog's latest entry) is what is checked.
# Usage: check_reproducible.sh SOURCE-DIR
set -u
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
command -v faketime >/dev/null || { echo "FAIL: faketime is missing (Debian: faketime)" >&2; exit 1; }

# build COPY UMASK TZ LOCALE [CLOCK...]: copies the source to COPY and builds the package there,
# under UMASK, in time zone TZ and locale LOCALE, with CLOCK (a command such as faketime) before
# the build.
build() {
    local copy=$1 mask=$2 zone=$3 locale=$4 log
    shift 4
    log=$scratch/$(basename "$copy").log
    echo "building the package in $copy: umask $mask, TZ=$zone, LC_ALL=$locale${1:+, under $*}"
    mkdir -p "$copy"
    if ! tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -; then
        echo "FAIL: the source could not be copied to $copy" >&2
        exit 1
    fi
    if ! (cd "$copy" && umask "$mask" &&
          env -u SOURCE_DATE_EPOCH -u LANGUAGE TZ="$zone" LANG="$locale" LC_ALL="$locale" \
              "$@" cmake --workflow --preset package) >"$log" 2>&1; then
        cat "$log" >&2
        echo "FAIL: the build in $copy failed" >&2
        exit 1
    fi
}
# The second build's clock runs a year and a week ahead, in a time zone 14 hours ahead of UTC.
build "$scratch/first" 022 UTC C.UTF-8
build "$scratch/second/and/deeper" 002 UTC-14 C faketime -f +373d
first=$(echo "$scratch"/first/build/package/*.deb)
second=$(echo "$scratch"/second/and/deeper/build/package/*.deb)
if cmp "$first" "$second"; then
    echo "the two builds gave the same package: $(basename "$first"), $(sha256sum <"$first" | cut -c1-16)"
    exit 0
fi
# Say where they differ: the listings, then each file's bytes.
echo "FAIL: the two builds gave different packages" >&2
if dpkg -x "$first" "$scratch/first.root" && dpkg -x "$second" "$scratch/second.root" &&
    diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2 &&
    diff -r "$scratch/first.root" "$scratch/second.root" >&2; then
    echo "the files and their dates are alike: the archives' own headers differ" >&2
fi
exit 1
