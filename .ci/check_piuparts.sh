#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs piuparts on a built Debian package in a minimal Debian 12 root: it installs the package,
# removes it and purges it, and fails on any error or on a file left behind.
#
# Usage: check_piuparts.sh PACKAGE
# It must run as root, with piuparts and mmdebstrap. The base root is the day's minimal root of
# Debian 12 that .ci/check_fresh_machine.sh unpacks too (minimal_root.sh makes and keeps it).
set -u
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"
suite=bookworm
package=${1:?usage: check_piuparts.sh PACKAGE}

[ "$(id -u)" -eq 0 ] || die "piuparts needs root"
need_tools piuparts:piuparts mmdebstrap:mmdebstrap
[ -f "$package" ] || die "no package at $package"

# piuparts reaches the archive with this machine's settings, as the root was made with them.
piuparts_options=()
[ "$(apt-config dump Acquire::Check-Valid-Until --format '%v')" = false ] &&
    piuparts_options+=(--no-check-valid-until)
proxy=$(apt-config dump Acquire::http::Proxy --format '%v')
[ -n "$proxy" ] && piuparts_options+=(--proxy="$proxy")

make_scratch
# shellcheck source=../tools/minimal_root.sh
. "$(dirname "$0")/../tools/minimal_root.sh"
base=$(minimal_root "$suite" "$scratch") || die "mmdebstrap could not make the root"

# The root's own sources, which are this machine's, are kept; the package is not in the archive,
# so there is no upgrade from it to test.
echo "-- $(date +%T) piuparts on $package, in $base"
if ! piuparts --basetgz="$base" --distribution="$suite" --keep-sources-list --no-upgrade-test \
        "${piuparts_options[@]}" --log-file="$scratch/piuparts.log" "$package" >/dev/null 2>&1; then
    cat "$scratch/piuparts.log" >&2
    die "piuparts failed on $package"
fi
# What it did, and its verdict.
grep -E "Command ok: .*'(install|remove|--purge)', '[^-]|PASS: " "$scratch/piuparts.log" |
    sed -E "s/^[0-9ms.]+ (DEBUG|INFO): //; s/^Command ok: \[([^]]*)\]/ok: \1/; s/'//g; s/, / /g"
