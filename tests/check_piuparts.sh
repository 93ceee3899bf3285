#!/usr/bin/env bash
# Runs piuparts on a built Debian package in a minimal Debian 12 root: it installs the package,
# removes it and purges it, and fails on any error or on a file left behind.
#
# Usage: check_piuparts.sh PACKAGE
# It must run as root, with piuparts and mmdebstrap. The base root is made by mmdebstrap with this
# machine's own apt sources and settings, as tests/check_fresh_machine.sh makes its root, and kept
# as a gzipped tarball (which piuparts needs) in LINKWALK_FRESH_ROOT_CACHE (default:
# ~/.cache/linkwalk), one a day.
set -u
suite=bookworm
package=${1:?usage: check_piuparts.sh PACKAGE}
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "piuparts needs root"
for tool in piuparts mmdebstrap; do
    command -v "$tool" >/dev/null || fail "$tool is missing (Debian: $tool)"
done
[ -f "$package" ] || fail "no package at $package"

# This machine's sources and the settings it reaches them with, as a new machine of this place
# would have them; piuparts is told the same.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sources+=("$file")
done
aptopts=() piuparts_options=()
while IFS= read -r option; do
    aptopts+=(--aptopt="$option")
done < <(apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ')
[ "$(apt-config dump Acquire::Check-Valid-Until --format '%v')" = false ] &&
    piuparts_options+=(--no-check-valid-until)
proxy=$(apt-config dump Acquire::http::Proxy --format '%v')
[ -n "$proxy" ] && piuparts_options+=(--proxy="$proxy")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cache=${LINKWALK_FRESH_ROOT_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/linkwalk}
base=$cache/$suite-minbase-piuparts-$(date +%Y%m%d).tar.gz
if [ ! -f "$base" ]; then
    echo "-- $(date +%T) making a minimal Debian root ($suite, minbase) in $base"
    mkdir -p "$cache" && rm -f "$cache/$suite"-minbase-piuparts-*.tar.gz
    mmdebstrap --quiet --variant=minbase "${aptopts[@]}" "$suite" "$scratch/base.tar.gz" "${sources[@]}" ||
        fail "mmdebstrap could not make the root"
    mv "$scratch/base.tar.gz" "$base"
fi

# The root's own sources, which are this machine's, are kept; the package is not in the archive,
# so there is no upgrade from it to test.
echo "-- $(date +%T) piuparts on $package, in $base"
if ! piuparts --basetgz="$base" --distribution="$suite" --keep-sources-list --no-upgrade-test \
        "${piuparts_options[@]}" --log-file="$scratch/piuparts.log" "$package" >/dev/null 2>&1; then
    cat "$scratch/piuparts.log" >&2
    fail "piuparts failed on $package"
fi
# What it did, and its verdict.
grep -E "Command ok: .*'(install|remove|--purge)', '[^-]|PASS: " "$scratch/piuparts.log" |
    sed -E "s/^[0-9ms.]+ (DEBUG|INFO): //; s/^Command ok: \[([^]]*)\]/ok: \1/; s/'//g; s/, / /g"
