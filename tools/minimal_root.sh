# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Part of the shell library (it sources lib.sh), sourced by the checks that need a minimal Debian
# root (check_fresh_machine.sh, check_piuparts.sh, check_autopkgtest.sh, ...): makes one with
# mmdebstrap, as a new machine of this place would have it, and keeps it as a gzipped tarball
# (piuparts unpacks its base with tar -z), one a day for each suite and set of further packages,
# in LINKWALK_FRESH_ROOT_CACHE (default: ~/.cache/linkwalk), so that the checks of one day share it.

# Run rather than sourced, by in_root, inside the new mount namespace: mounts /proc and /dev in
# ROOT and runs the command there, with the environment of a new root shell.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -u
    { [ "${1:-}" = --in-root ] && [ "$#" -ge 3 ]; } ||
        { echo "usage: in_root [--offline] ROOT COMMAND..." >&2; exit 2; }
    root=$2
    shift 2
    { mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev"; } || exit 1
    exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
fi
minimal_root_script=$(realpath "${BASH_SOURCE[0]}")
# shellcheck source=lib.sh
. "${minimal_root_script%/*}/lib.sh"

# in_root [--offline] ROOT [NAME=VALUE...] COMMAND [ARG...]: runs COMMAND in the unpacked root
# ROOT, chrooted, in a mount namespace of its own (with --offline, in a network namespace of its
# own too, which has no network at all), so that no mount outlives it. Needs root and unshare.
in_root() {
    local net=()
    if [ "$1" = --offline ]; then
        net=(--net)
        shift
    fi
    unshare "${net[@]}" --mount --propagation private bash "$minimal_root_script" --in-root "$@"
}

# minimal_root SUITE SCRATCH [PACKAGE...]: prints the path of the day's tarball of a minimal root
# of SUITE, with each PACKAGE in it too, making it first, in the folder SCRATCH, if there is none
# yet; says on standard error when it does. Fails if mmdebstrap cannot make it.
minimal_root() {
    local suite=$1 scratch=$2 cache name base file option sources=() aptopts=() include=()
    local packages=("${@:3}")
    cache=${LINKWALK_FRESH_ROOT_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/linkwalk}
    # The root's name carries its further packages: bookworm-minbase+dpkg-dev+apt-utils-DATE.
    name=$suite-minbase
    if [ "${#packages[@]}" -gt 0 ]; then
        name+=$(printf '+%s' "${packages[@]}")
        include=(--include="$(IFS=,; echo "${packages[*]}")")
    fi
    base=$cache/$name-$(date +%Y%m%d).tar.gz
    if [ ! -f "$base" ]; then
        step "making a minimal Debian root" \
            "($suite, minbase${packages[*]:+, with ${packages[*]}}) in $base" >&2
        # This machine's sources, where they serve the suite asked for, and the settings it reaches
        # them with (an archive whose Release files are past their date, a proxy). Another suite
        # comes from Debian's mirror, as mmdebstrap chooses it.
        if [ "$suite" = "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" ]; then
            for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
                /etc/apt/sources.list.d/*.sources; do
                [ -f "$file" ] && sources+=("$file")
            done
        fi
        while IFS= read -r option; do
            aptopts+=(--aptopt="$option")
        done < <(apt-config dump |
            grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ')
        # Testing and unstable are signed anew every day or so, and a mirror can serve a Release
        # file past its Valid-Until date for a while.
        case $suite in
        testing | unstable | sid | forky)
            aptopts+=(--aptopt='Acquire::Check-Valid-Until "false"') ;;
        esac
        # An earlier day's tarball of the same root goes; a root of the same suite with other
        # packages has another name, and stays.
        mkdir -p "$cache" && rm -f "$cache/$name"-[0-9]*.tar* &&
            mmdebstrap --quiet --variant=minbase "${include[@]}" "${aptopts[@]}" "$suite" \
                "$scratch/base.tar.gz" \
                "${sources[@]}" >&2 &&
            mv "$scratch/base.tar.gz" "$base" || return 1
    fi
    echo "$base"
}

# unpacked_minimal_root SUITE [PACKAGE...]: checks that this runs as root with the tools it
# needs, then unpacks the day's minimal root of SUITE, with each PACKAGE, in a new scratch folder,
# making it first if need be; sets scratch, base (the tarball) and root (the unpacked root). The
# scratch folder goes at exit, unless a mount is left in it: removing it would then reach through
# the mount. Stops through die if it cannot.
unpacked_minimal_root() {
    local suite=$1
    shift
    [ "$(id -u)" -eq 0 ] || die "making and entering a root needs root"
    need_tools mmdebstrap:mmdebstrap unshare:util-linux chroot:coreutils tar:tar
    scratch=$(mktemp -d) || die "no scratch folder"
    trap 'grep -qF " $scratch/" /proc/self/mountinfo || rm -rf "$scratch"' EXIT
    base=$(minimal_root "$suite" "$scratch" "$@") || die "mmdebstrap could not make the root"
    root=$scratch/root
    mkdir "$root" || die "no folder $root"
    tar -C "$root" -xf "$base" || die "the root could not be unpacked"
}
