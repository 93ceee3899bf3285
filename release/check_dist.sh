#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks the release workflow, dist, in a git checkout:
#   stops    dist stops with a message that names the reason, and leaves no build/dist (not even
#            an earlier one), when a tool is missing (it names the Debian package), when
#            debian/changelog and project() disagree, when a tracked file has uncommitted changes
#            and when the signing key cannot be used; and the bill of materials' writer takes one
#            Debian version for each tool and refuses anything else;
#   signed   the whole release, in SOURCE-DIR's build/dist, signed with a key made for the check in
#            a temporary GNUPGHOME; dist's own last step verifies the signatures with the other
#            assets. Where dist fails, the check says dist's reason last.
# Usage: check_dist.sh stops|signed SOURCE-DIR
#   stops works in clones under SOURCE-DIR's build/dist-check/.
set -u
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"
mode=$1 source=$(realpath "$2")
checks=$source/build/dist-check
# The version of the release, as project() gives it.
version=$(project_version "$source") || die "no VERSION in $source/CMakeLists.txt's project()"
# clone NAME: a fresh clone of the source's HEAD in build/dist-check/NAME/linkwalk.
clone() {
    rm -rf "${checks:?}/$1" && mkdir -p "$checks/$1" &&
        git clone --quiet --no-hardlinks "$source" "$checks/$1/linkwalk" &&
            echo "$checks/$1/linkwalk"
}

case $mode in
stops)
    make_scratch
    tree=$(clone stops) || die "no clone of $source"
    base=$(git -C "$tree" rev-parse HEAD)
    # A PATH with every program of this one but wasm-ld-14 (lld-14's) and wasm-objdump (wabt's).
    # shellcheck source=../tools/path_without.sh
    . "$(dirname "$0")/../tools/path_without.sh"
    path_without "$scratch/bin" wasm-ld-14 wasm-objdump
    # stop_case NAME EXPECTED SETUP: the function SETUP changes the clone (and may set variables
    # for dist); dist must then fail, name EXPECTED, and leave no build/dist where a stale one was
    # put.
    stop_case() {
        local name=$1 expected=$2 setup=$3
        git -C "$tree" reset --quiet --hard "$base" && git -C "$tree" clean --quiet -fdx
        mkdir -p "$tree/build/dist" && touch "$tree/build/dist/stale-asset"
        (cd "$tree" && "$setup" && bash release/dist.sh .) >"$scratch/$name.log" 2>&1
        local ran=$?
        if [ "$ran" -eq 0 ]; then
            fail "$name: dist did not stop"
        elif ! grep -qF -- "$expected" "$scratch/$name.log"; then
            fail "$name: dist's message does not say \"$expected\":"
            tail -n 5 "$scratch/$name.log" >&2
        elif [ -e "$tree/build/dist" ]; then
            fail "$name: dist stopped but left build/dist behind"
        else
            echo "ok: $name: dist stops and says \"$expected\""
        fi
    }
    # The changes, each run in the clone.
    hide_tools() { export PATH=$scratch/bin; }
    another_version() {
        sed -i "s/^    VERSION ${version//./\\.}\$/    VERSION 9.9.9/" CMakeLists.txt &&
            git -c user.name=check -c user.email=check@example.invalid commit --quiet -am \
                'another version'
    }
    uncommitted_change() { echo >>README.md; }
    unusable_key() {
        export GNUPGHOME=$scratch/gnupg \
            LINKWALK_SIGNING_KEY=0000000000000000DEADBEEF00000000DEADBEEF
        mkdir -m 700 "$GNUPGHOME"
    }
    stop_case missing-tool "wasm-ld-14 (Debian: lld-14), wasm-objdump (Debian: wabt)" \
        hide_tools
    stop_case version "debian/changelog's last entry is $version, but project() says 9.9.9" \
        another_version
    stop_case uncommitted "the tracked files have uncommitted changes" uncommitted_change
    stop_case signing-key \
        "the signing key 0000000000000000DEADBEEF00000000DEADBEEF cannot be used" \
        unusable_key
    rm -rf "${checks:?}/stops"

    # The bill's writer takes one Debian version for each tool, and refuses anything else, as
    # dpkg-query gave where another architecture is enabled: each architecture's version, run
    # together. A small release of one asset, with what release/package-lock.json pins.
    sbom=$scratch/sbom asset=linkwalk-$version.wasm
    { mkdir -p "$sbom/assets" && echo asset >"$sbom/assets/$asset" &&
        node "$source/tools/npm_ci.mjs" "$source/release" "$sbom" --omit=optional >/dev/null; } ||
        die "npm ci could not install release/'s packages"
    # WANTED CANDIDATE: the candidate is one Debian version (ok), or the writer refuses it and
    # says so.
    while read -r wanted candidate; do
        printf '%s\tc-library\twasi-libc\t%b\n' "$asset" "$candidate" >"$sbom/toolchains"
        node "$source/release/sbom.mjs" "$sbom/node_modules" "$version" 0 "$sbom/assets" \
            "$sbom/toolchains" "$sbom/assets/linkwalk-$version.cdx.json" >"$sbom/log" 2>&1
        ran=$?
        if [ "$wanted:$ran" = ok:0 ] || { [ "$wanted" = refused ] && [ "$ran" -ne 0 ] &&
            grep -qE 'not one Debian version|not four fields' "$sbom/log"; }; then
            echo "ok: the bill's writer: '$candidate': $wanted"
        else
            fail "the bill's writer: '$candidate' should be $wanted; the writer exited $ran:"
            cat "$sbom/log" >&2
        fi
    done <<'EOF'
ok 0.0~git20220510.9886d3d-2
ok 1:14.0.6-12
ok 12.2.0-14+deb12u1+25.2+b1
refused 2.36-9+deb12u14 2.36-9+deb12u15
refused 2.36-9+deb12u15\t2.36-9+deb12u15
refused
refused (none)
refused 14.0.6-
refused v1.0
refused 1:2:3
EOF
    ;;
signed)
    make_scratch
    export GNUPGHOME=$scratch/gnupg
    mkdir -m 700 "$GNUPGHOME"
    gpg --batch --quiet --passphrase '' --quick-generate-key \
        'linkwalk release check <check@example.invalid>' \
        ed25519 sign 1d 2>/dev/null || die "gpg could not make a key for the check"
    key=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null |
        awk -F: '$1 == "fpr" { print $10; exit }')
    echo "signing with a key made for the check: $key"
    (cd "$source" && LINKWALK_SIGNING_KEY=$key cmake --workflow --preset dist) 2>&1 |
        tee "$scratch/dist.log"
    # Make's "Error 2" ends a failed run: dist's own reason, and each failed check of an asset, are
    # said again last.
    if [ "${PIPESTATUS[0]}" -ne 0 ]; then
        reasons=$(grep -E '^(dist: |FAIL: )' "$scratch/dist.log" | tail -n 20)
        fail "dist failed: ${reasons:-its output above says why}"
    fi
    [ -f "$source/build/dist/SHA256SUMS.asc" ] || fail "the signed release has no SHA256SUMS.asc"
    ;;
*)
    echo "usage: check_dist.sh stops|signed SOURCE-DIR" >&2
    exit 2
    ;;
esac
exit "$status"
