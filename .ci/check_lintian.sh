#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs lintian --pedantic on a built package's .changes, so on the source, binary and debug-symbol
# packages it lists: any error or warning fails; informational, pedantic and experimental tags are
# shown, for a person to weigh.
#
# Usage: check_lintian.sh CHANGES [SUITE]
#   SUITE  run the lintian of that Debian suite (trixie, ...), in the day's minimal root of it with
#          lintian installed (minimal_root.sh makes and keeps it); without it, this machine's
#          lintian
# With SUITE it must run as root, with mmdebstrap and unshare.
#
# A lintian older than the Policy release that debian/control's Standards-Version names cannot
# check against it, and says so with the warning newer-standards-version ("please upgrade
# Lintian"). Where lintian's own list of Policy releases lacks that version, and only there, that
# one tag is suppressed, and the check says so; a lintian that knows the release checks it.
set -u
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"

self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
changes=${1:?usage: check_lintian.sh CHANGES [SUITE]} suite=${2:-}
[ -f "$changes" ] || die "no .changes at $changes"

if [ -n "$suite" ]; then
    # shellcheck source=../tools/minimal_root.sh
    . "$(dirname "$self")/../tools/minimal_root.sh"
    unpacked_minimal_root "$suite" lintian
    # The .changes, every file it lists, and this script with the helpers it sources, copied in.
    mkdir "$root/lintian" "$root/tools" || die "no folders in $root"
    { cp "$self" "$changes" "$root/lintian/" && cp "$(dirname "$self")/../tools/lib.sh" \
        "$root/tools/"; } ||
        die "the package could not be copied in"
    dir=$(dirname "$changes")
    while read -r file; do
        cp "$dir/$file" "$root/lintian/" || die \
            "$file, which $changes lists, could not be copied in"
    done < <(awk '/^Files:/ { inside = 1; next } /^[^ ]/ { inside = 0 } inside { print $5 }' \
        "$changes")
    echo "-- $(date +%T) lintian of $suite, in $base"
    in_root "$root" bash /lintian/check_lintian.sh "/lintian/$(basename "$changes")"
    exit
fi

# This machine's lintian (or the root's, when run there).
dsc=$(dirname "$changes")/$(awk '/^Files:/ { inside = 1; next } /^[^ ]/ { inside = 0 }
                                 inside && $5 ~ /\.dsc$/ { print $5 }' "$changes")
standards=$(sed -n 's/^Standards-Version: *//p' "$dsc")
version=$(lintian --version)
options=(--pedantic --display-info --display-experimental --fail-on "error,warning")
releases=/usr/share/lintian/data/debian-policy/releases.json
if [ -n "$standards" ] && [ -f "$releases" ] &&
    ! grep -Eq "\"version\" *: *\"${standards//./\\.}(\\.[0-9]+)?\"" "$releases"; then
    newest=$(grep -Eo '"version" *: *"[0-9.]+"' "$releases" | head -n 1 | grep -Eo '[0-9][0-9.]*')
    echo "$version knows Policy up to $newest, not $standards:" \
        "its tag newer-standards-version is suppressed"
    options+=(--suppress-tags newer-standards-version)
fi
echo "$version ${options[*]} $(basename "$changes")"
lintian "${options[@]}" "$changes" 2> >(grep -v \
    '^running with root privileges is not recommended!$' >&2) ||
    die "lintian found an error or a warning"
echo "lintian --pedantic ($version): no error or warning on $(basename "$changes")"
