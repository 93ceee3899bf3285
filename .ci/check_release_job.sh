#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Proves the release workflow's first job, dist, before a tag needs it: its steps, read from
# .github/workflows/release.yml, run as the hosted runner would run them, and the release they make
# must be this machine's build/dist (the dist stage's), byte for byte.
#   - A minimal Debian 12 root stands in for the debian:12 container: Debian's archive only, as the
#     image's sources have it, and no foreign architecture.
#   - The job's install steps (those before its checkout, and those right after it whose name
#     starts with "Install") run there, unchanged, as root. They are cached with the root they
#     make, one a day for each text of those steps, of the packages tools/packages names for the
#     release and of this machine's package versions, in LINKWALK_FRESH_ROOT_CACHE
#     (tools/minimal_root.sh).
#   - Each package gets the version this machine has, where Debian's archive still has it (apt's
#     pins): the release's bytes may depend on its toolchain, which its bill of materials names,
#     and on nothing else; on a machine as current as the archive, the pins change nothing.
#   - The checkout is shallow (one commit, HEAD's) and owned by another user (1001, the hosted
#     runner's), in the workspace's path, /__w/linkwalk/linkwalk.
#   - The job's other run steps follow with GITHUB_REF_NAME=vVERSION, another umask (0002), time
#     zone (14 hours ahead), locale (fr_CH.UTF-8), the clock 398 days ahead (faketime), no address
#     randomisation, Debian 12's Node.js 18 and npm, npm's cache as CI's packages stage filled it
#     (a runner's cache), and DEB_BUILD_OPTIONS=nocheck: the dist stage ran every test suite on
#     the very source whose bytes must come out the same, and dist's own check of every asset
#     still runs in the root (qemu-user, Wine, Node's WASI).
# Where SHA256SUMS differ, it shows the difference and diffoscope's report of each asset that
# differs, and which packages have another version here than in the root.
# Usage: check_release_job.sh SOURCE-DIR
# It must run as root, with mmdebstrap, unshare, zstd and diffoscope.
set -u
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"
# shellcheck source=../tools/minimal_root.sh
. "$(dirname "$0")/../tools/minimal_root.sh"

source_dir=$(cd "${1:?usage: check_release_job.sh SOURCE-DIR}" && pwd -P) || exit 2
workflow=$source_dir/.github/workflows/release.yml first=$source_dir/build/dist
[ -f "$first/SHA256SUMS" ] ||
    die "no release in build/dist to compare with: make it first (the dist stage)"
need_tools zstd:zstd diffoscope:diffoscope

# The day's plain minimal Debian 12 root, as distcheck uses it; sets scratch, base and root.
unpacked_minimal_root bookworm
jobs=$scratch/steps
mkdir "$jobs"

# The dist job's steps, one set of files a step, numbered in order: N.name, N.id, N.uses, N.shell
# and N.run (a run step's script, its block's indentation taken off). The workflow is GitHub's
# subset of YAML as actionlint passes it; a step with a key this cannot run stops the check.
awk -v dir="$jobs" '
    block && ($0 == "" || /^          /) { print substr($0, 11) >(dir "/" n ".run"); next }
    { block = 0 }
    /^[^ #]/ { jobs = ($0 == "jobs:"); job = 0; next }
    jobs && /^  [^ #]/ { job = ($0 == "  dist:"); steps = 0; next }
    !job { next }
    /^    [^ #]/ { steps = ($0 == "    steps:"); next }
    !steps || /^ *#/ || /^          / { next }
    /^      - / { n++; sub(/^      - /, "        ") }
    /^        [a-z-]+:/ {
        key = $1; sub(/:$/, "", key); value = $0; sub(/^ *[a-z-]+: */, "", value)
        if (key == "run" && value == "|") block = 1
        else if (key ~ /^(name|id|uses|run)$/ || (key == "shell" && value == "bash"))
            print value >(dir "/" n "." key)
        else if (key != "with") { print "step " n ": the check cannot run its " key; bad = 1 }
        next
    }
    { print "not understood: " $0; bad = 1 }
    END { if (!n) print "no steps in the job dist"; exit bad || !n }' "$workflow" ||
    die "the dist job's steps in ${workflow#"$source_dir"/} could not be read"
count=$(find "$jobs" -name '*.run' -o -name '*.uses' | wc -l)
checkout=
for ((n = 1; n <= count; n++)); do
    if [[ $(cat "$jobs/$n.uses" 2>/dev/null) == actions/checkout@* ]]; then
        checkout=$n
    elif [ -f "$jobs/$n.uses" ]; then
        die "step $n uses $(cat "$jobs/$n.uses"), which the check cannot run"
    fi
done
[ -n "$checkout" ] || die "the dist job has no actions/checkout step"
# The install steps after the checkout, which read what to install from it, end at installed.
installed_by=$checkout
while [[ $(cat "$jobs/$((installed_by + 1)).name" 2>/dev/null) == Install* ]]; do
    installed_by=$((installed_by + 1))
done
echo "the dist job: $count steps, the checkout step $checkout, installing up to step $installed_by"

# This machine's version of every package it has, as apt pins: the root gets the same where the
# archive has it. Which packages have another version in the root is shown at the end.
# installed PACKAGE-DB: PACKAGE|VERSION, a line for each package installed in that database.
installed() {
    dpkg-query --admindir="$1" -W -f='${db:Status-Abbrev}|${Package}|${Version}\n' |
        sed -n 's/^ii *|//p' | sort -t '|' -k 1,1
}
installed /var/lib/dpkg >"$scratch/here"
while IFS='|' read -r package version; do
    printf 'Package: %s\nPin: version %s\nPin-Priority: 1001\n\n' "$package" "$version"
done <"$scratch/here" >"$scratch/pins"
# The sources the debian:12 image has: Debian's archive, nothing of this machine's.
cat >"$scratch/debian.sources" <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF

# run_in_root COMMAND [VARIABLE=VALUE...]: a shell command in the root, with the variables given
# and a runner's HOME, in a mount namespace of its own.
run_in_root() {
    local command=$1
    shift
    in_root "$root" HOME=/github/home "$@" /bin/bash -c "$command"
}
workspace=/__w/linkwalk/linkwalk
# run_steps FROM TO WRAP [VARIABLE=VALUE...]: the job's run steps FROM to TO, as a runner runs
# them (bash -e, or with shell: bash, bash --noprofile --norc -eo pipefail, in the workspace),
# each started by the shell words WRAP, with its log in the scratch folder; stops at one that
# fails.
run_steps() {
    local n from=$1 to=$2 wrap=$3 shell
    shift 3
    mkdir -p "$root/__w/_temp" "$root$workspace" "$root/github/home"
    for ((n = from; n <= to; n++)); do
        [ -f "$jobs/$n.run" ] || continue
        step "step $n: $(cat "$jobs/$n.name" 2>/dev/null || echo "(no name)")"
        cp "$jobs/$n.run" "$root/__w/_temp/step-$n.sh"
        shell='bash -e'
        [ -f "$jobs/$n.shell" ] && shell='bash --noprofile --norc -eo pipefail'
        if ! run_in_root "cd $workspace && $wrap $shell /__w/_temp/step-$n.sh" \
            GITHUB_WORKSPACE=$workspace GITHUB_OUTPUT=/__w/_temp/output CI=true \
            GITHUB_ACTIONS=true \
            "$@" >"$scratch/step-$n.log" 2>&1; then
            tail -n 60 "$scratch/step-$n.log" >&2
            die "the job's step $n ($(cat "$jobs/$n.name" 2>/dev/null)) failed in the root"
        fi
        tail -n 3 "$scratch/step-$n.log"
    done
}

# checkout: the job's checkout, HEAD alone, owned by the runner's user, in the workspace.
checkout() {
    step "the checkout: HEAD alone, owned by 1001, in $workspace"
    if ! { rm -rf "${root:?}$workspace" && mkdir -p "$(dirname "$root$workspace")" &&
        git clone --quiet --depth 1 "file://$source_dir" "$root$workspace" &&
        chown -R 1001:1001 "$root$workspace"; }; then
        die "the checkout could not be made"
    fi
}

# The root after the job's install steps, with the check's own tools (faketime, and the locale it
# varies) put in after them, kept for the day under a name that says what made it.
key=$(for ((n = 1; n <= installed_by; n++)); do cat "$jobs/$n".* 2>/dev/null; done |
    cat - "$scratch/pins" "$scratch/debian.sources" \
        <(bash "$source_dir/tools/packages.sh" release) |
    sha256sum | cut -c1-16)
cache=$(dirname "$base")
job_root=$cache/bookworm-release-job-$key-$(date +%Y%m%d).tar.zst
if [ -f "$job_root" ]; then
    step "the job's root, from $job_root"
    if ! { rm -rf "$root" && mkdir "$root" && tar -C "$root" --zstd -xf "$job_root"; }; then
        die "the job's root could not be unpacked"
    fi
else
    step "making the job's root: Debian's sources, this machine's versions, the job's steps" \
        "1 to $((checkout - 1))"
    if ! { rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/* &&
        cp "$scratch/debian.sources" "$root/etc/apt/sources.list.d/debian.sources" &&
        cp "$scratch/pins" "$root/etc/apt/preferences.d/linkwalk-this-machine" &&
        cp -L /etc/resolv.conf "$root/etc/resolv.conf" &&
        echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/linkwalk-unsafe-io"; }; then
        die "the root's apt could not be set up"
    fi
    if ! run_in_root 'apt-get update -q && apt-get -y -q --allow-downgrades dist-upgrade' \
        DEBIAN_FRONTEND=noninteractive >"$scratch/sync.log" 2>&1; then
        tail -n 30 "$scratch/sync.log" >&2
        die "the root's packages could not be given this machine's versions"
    fi
    run_steps 1 $((checkout - 1)) ''
    checkout
    run_steps $((checkout + 1)) "$installed_by" ''
    if ! run_in_root 'apt-get install -y -q faketime locales &&
        echo "fr_CH.UTF-8 UTF-8" >/etc/locale.gen && locale-gen && apt-get clean' \
        DEBIAN_FRONTEND=noninteractive >"$scratch/tools.log" 2>&1; then
        tail -n 30 "$scratch/tools.log" >&2
        die "faketime and the locale could not be put in the root"
    fi
    # dpkg syncs no file while the root is made, as mmdebstrap's own bootstrap does not; the root
    # kept is as the container's would be.
    # The checkout is made anew at each run, from the commit under test.
    rm -rf "$root/etc/dpkg/dpkg.cfg.d/linkwalk-unsafe-io" "$cache"/bookworm-release-job-*.tar.zst \
        "${root:?}/__w"
    if ! { tar -C "$root" --use-compress-program='zstd -T2' -cf "$scratch/job-root.tar.zst" . &&
        mv "$scratch/job-root.tar.zst" "$job_root"; }; then
        die "the job's root could not be kept"
    fi
    echo "kept as $job_root ($(du -h "$job_root" | cut -f1))"
fi

checkout
if ! { mkdir -p "$root/github/home/.npm" &&
    cp -a "$(npm config get cache)/_cacache" "$root/github/home/.npm/"; }; then
    die "npm's cache could not be copied in"
fi

version=$(project_version "$source_dir") || die "no VERSION in CMakeLists.txt's project()"
step "the job's steps $((installed_by + 1)) to $count: GITHUB_REF_NAME=v$version, umask 0002," \
    "TZ 14 hours ahead, fr_CH.UTF-8, the clock 398 days ahead, no address randomisation, nocheck"
# shellcheck disable=SC2016 # The root's shell expands it.
run_steps $((installed_by + 1)) "$count" \
    'umask 0002 && setarch "$(uname -m)" -R faketime -f +398d' \
    GITHUB_REF_NAME="v$version" TZ='<+14>-14' LANG=fr_CH.UTF-8 LANGUAGE=fr_CH:fr \
    DEB_BUILD_OPTIONS=nocheck

second=$root$workspace/build/dist
# The job's output, which its publishing job compares with, is its SHA256SUMS.
sed -n '/^sums<<END_OF_SUMS$/,/^END_OF_SUMS$/p' "$root/__w/_temp/output" 2>/dev/null |
    sed '1d;$d' >"$scratch/output-sums"
cmp -s "$scratch/output-sums" "$second/SHA256SUMS" ||
    fail "the job's output sums is not its SHA256SUMS"
if cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS"; then
    echo "ok: the release job, in a minimal Debian 12 root, makes this machine's SHA256SUMS:"
    cat "$second/SHA256SUMS"
else
    fail "the release job, in the root, makes another SHA256SUMS than this machine:"
    diff "$first/SHA256SUMS" "$second/SHA256SUMS" >&2
    # How each asset that differs does, as diffoscope sees it.
    while read -r _ asset; do
        [ -f "$second/$asset" ] || continue
        cmp -s "$first/$asset" "$second/$asset" && continue
        echo "diffoscope $asset:" >&2
        diffoscope --text - "$first/$asset" "$second/$asset" | head -n 200 >&2
    done <"$first/SHA256SUMS"
fi
# Which packages the root has in another version than this machine (those it has too).
installed "$root/var/lib/dpkg" >"$scratch/there"
join -t '|' "$scratch/here" "$scratch/there" |
    awk -F'|' '$2 != $3 { print "  " $1 ": " $2 " here, " $3 " in the root" }' >"$scratch/versions"
if [ -s "$scratch/versions" ]; then
    echo "packages with another version in the root than here (the archive has not this machine's):"
    cat "$scratch/versions"
fi
exit "$status"
