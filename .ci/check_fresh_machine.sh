#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks the README's promise on a new machine: in a minimal Debian root made for the purpose,
# with exactly the packages of the README's apt line installed, the README's two commands pass and
# the program writes the golden output, with no network: apt-get alone reaches the archive.
#
# Usage: check_fresh_machine.sh SOURCE-DIR [SUITE [PRESET...]]
#   SUITE   the Debian suite to make the root of: bookworm (the default), trixie, forky, ...
#   PRESET  a further workflow preset to run once the README's two have passed, such as clang;
#           the packages it needs beyond the apt line are installed for it first
# It must run as root, with mmdebstrap and unshare. The root is made by mmdebstrap, with this
# machine's own apt sources where they serve the suite asked for and Debian's mirror otherwise,
# and this machine's apt settings; it is kept as a tarball in LINKWALK_FRESH_ROOT_CACHE (default:
# ~/.cache/linkwalk), one a day for each suite, so a second run that day only unpacks it
# (minimal_root.sh, which check_piuparts.sh shares).
# Everything else is made in a scratch folder and removed at the end; /proc and /dev are mounted
# in a mount namespace of the check's own, so no mount outlives it.
set -u
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"

self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

source_dir=$(cd "${1:?usage: check_fresh_machine.sh SOURCE-DIR [SUITE [PRESET...]]}" && pwd -P) ||
    exit 2
suite=${2:-bookworm}
presets=("${@:3}")
# What each further preset needs beyond the README's apt line: its group of tools/packages.
declare -A preset_packages=()
for preset in "${presets[@]}"; do
    preset_packages[$preset]=$(bash "$(dirname "$0")/../tools/packages.sh" "$preset" | tr '\n' ' ')
    [ -n "${preset_packages[$preset]}" ] || die "no packages are known for the preset $preset"
done
golden=$source_dir/tests/e2e/linkwalk.out

# The README's "Build and run" section is the contract: its apt line and its two commands.
mapfile -t packages < <(readme_packages "$source_dir")
mapfile -t commands < <(readme_section "$source_dir" |
    awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0 }
         inside { sub(/ *#.*/, ""); if ($0 != "") print }')
[ "${#packages[@]}" -gt 0 ] || die "no apt-get install line in the README's Build and run section"
[ "${#commands[@]}" -eq 2 ] || die "expected the README's two commands, found: ${commands[*]}"
echo "packages: ${packages[*]}"
printf 'command: %s\n' "${commands[@]}"

# shellcheck source=../tools/minimal_root.sh
. "$(dirname "$self")/../tools/minimal_root.sh"
# The day's plain minimal root of the suite; sets scratch, base and root.
unpacked_minimal_root "$suite"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

# The source as a clone would have it.
mkdir "$root/linkwalk" || die "no folder $root/linkwalk"
source_files "$source_dir" | tar -C "$source_dir" --null -T - -cf - |
    tar -C "$root/linkwalk" -xf - || die "the source could not be copied in"

# root_shell COMMAND: runs a shell command in the root, in a mount namespace of its own.
root_shell() { in_root "$root" /bin/bash -c "$1"; }
# offline COMMAND: the same, in a network namespace of its own too, which has no network at all.
offline() { in_root --offline "$root" /bin/bash -c "$1"; }

# apt_install PACKAGE...: installs the packages in the root.
apt_install() { in_root "$root" DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"; }
step "installing the README's packages: apt-get install ${packages[*]}"
if ! { in_root "$root" apt-get update -q && apt_install "${packages[@]}"; } >"$scratch/apt.log" \
    2>&1; then
    cat "$scratch/apt.log" >&2
    die "apt-get could not install the README's packages"
fi
echo "$(grep -c '^Setting up ' "$scratch/apt.log") packages set up"
# shellcheck disable=SC2016 # The root's shell expands these, not this one.
banner='echo "in the root: $(. /etc/os-release && echo "$PRETTY_NAME"),'
# shellcheck disable=SC2016 # The same.
banner+=' $(g++ --version | head -n 1), $(cmake --version | head -n 1)"'
root_shell "$banner"

# run_in_source WHAT COMMAND: runs a shell command in the root, in the source's folder, with no
# network, and shows the end of its output, or all of it and that WHAT failed. The output stays
# in $scratch/log.
run_in_source() {
    if offline "cd /linkwalk && $2" >"$scratch/log" 2>&1; then
        tail -n 4 "$scratch/log"
    else
        cat "$scratch/log" >&2
        fail "$1 failed"
    fi
}

for command in "${commands[@]}"; do
    step "running $command"
    run_in_source "$command" "$command"
    # A run writes its nine lines in the workflow's output, whole and unchanged.
    if [[ $command == *"--preset run" ]]; then
        [[ $(cat "$scratch/log") == *"$(cat "$golden")"* ]] ||
            fail "the run's output is not the golden output"
    fi
done

for preset in "${presets[@]}"; do
    step "installing what the $preset preset needs (${preset_packages[$preset]}), then running it"
    read -ra wanted <<<"${preset_packages[$preset]}"
    if apt_install "${wanted[@]}" >"$scratch/apt.log" 2>&1; then
        run_in_source "the $preset workflow" "cmake --workflow --preset $preset"
    else
        cat "$scratch/apt.log" >&2
        fail "apt-get could not install what the $preset preset needs"
    fi
done

step "running the built program"
offline /linkwalk/build/release/linkwalk >"$scratch/out" 2>"$scratch/err"
ran=$?
if [ "$ran" -ne 0 ] || ! cmp -s "$scratch/out" "$golden" || [ -s "$scratch/err" ]; then
    fail "build/release/linkwalk exited $ran; its output or standard error is not a whole run's"
fi
[ "$status" -eq 0 ] &&
    echo "the README's apt line and two commands${presets[*]:+, and ${presets[*]},} pass" \
        "on a minimal $suite"
exit "$status"
