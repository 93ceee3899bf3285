#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that Dependabot watches what the project pins: every folder .github/dependabot.yml names
# holds what its ecosystem reads (an npm folder its package-lock.json, github-actions' the
# workflows), and every package-lock.json of the source is in a folder it names.
# Usage: check_dependabot.sh SOURCE-DIR
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
source_dir=${1:?usage: check_dependabot.sh SOURCE-DIR}
config=$source_dir/.github/dependabot.yml
[ -f "$config" ] || die "no $config"

# Each update's ecosystem and folder, one pair a line.
mapfile -t updates < <(awk '/package-ecosystem:/ { ecosystem = $NF }
    /directory:/ { print ecosystem, $NF }' "$config")
[ "${#updates[@]}" -gt 0 ] || die "no update in $config"
declare -A watched=()
# holds FILE: the file is there.
holds() { [ -e "$1" ] || { why="there is no ${1#"$source_dir"/}"; false; }; }
for update in "${updates[@]}"; do
    read -r ecosystem folder <<<"$update"
    watched[$ecosystem:${folder%/}]=yes
    case $ecosystem in
    npm) wanted=$source_dir$folder/package-lock.json ;;
    github-actions) wanted=$source_dir$folder/.github/workflows ;;
    *) fail "$config: an ecosystem this check does not know: $ecosystem"; continue ;;
    esac
    check "Dependabot's $ecosystem folder $folder holds ${wanted#"$source_dir$folder"/}" \
        holds "${wanted/\/\//\/}"
done
while IFS= read -r -d '' lock; do
    folder=/$(dirname "$lock")
    check "$lock is watched by Dependabot" same "${watched[npm:$folder]:-no}" yes
done < <(source_files "$source_dir" | grep -z '\(^\|/\)package-lock\.json$')
exit "$status"
