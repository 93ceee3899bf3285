#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Runs the package's autopkgtest tests (debian/tests/) as Debian's CI runs them, against the
# package as installed, in a minimal Debian root of SUITE with autopkgtest's unshare backend: no
# daemon, no virtual machine, and no network once the root is made.
#
# Usage: check_autopkgtest.sh [--stub] CHANGES SUITE
#   CHANGES  the .changes of a built package (its .dsc and .deb are read from beside it)
#   SUITE    bookworm, trixie, ...: the root is the day's minimal root of that suite with dpkg-dev
#            and apt-utils, which autopkgtest needs in the testbed (minimal_root.sh makes and
#            keeps it, beside the roots of the other checks)
#   --stub   the tests' own check: the package's program is replaced by one that only prints the
#            nine lines and checks nothing, and the tests must fail it (golden-output passes,
#            failure-reports fails)
# It must run as root, with autopkgtest, mmdebstrap, unshare (util-linux 2.38 or later) and
# newuidmap (uidmap). The unshare backend maps the testbed's users onto root's subordinate ids
# (/etc/subuid, /etc/subgid). Where this machine lists none for root, a range is lent for this one
# run: temporary files holding it are bind-mounted over the two files in a private mount
# namespace, so /etc is not changed and nothing outlives the run.
set -u
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"

# Inside the private mount namespace: the lent ids over /etc's, then the command.
if [ "${1:-}" = --with-subids ]; then
    mount --bind "$2" /etc/subuid && mount --bind "$3" /etc/subgid || exit 1
    shift 3
    exec "$@"
fi
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

stub=false
if [ "${1:-}" = --stub ]; then
    stub=true
    shift
fi
changes=${1:?usage: check_autopkgtest.sh [--stub] CHANGES SUITE} \
    suite=${2:?usage: check_autopkgtest.sh [--stub] CHANGES SUITE}
golden=$(dirname "$self")/../tests/e2e/linkwalk.out

[ "$(id -u)" -eq 0 ] || die "making the root and lending subordinate ids need root"
need_tools autopkgtest:autopkgtest mmdebstrap:mmdebstrap unshare:util-linux newuidmap:uidmap \
    newgidmap:uidmap
[ -f "$changes" ] || die "no .changes at $changes"

make_scratch
# shellcheck source=../tools/minimal_root.sh
. "$(dirname "$self")/../tools/minimal_root.sh"
base=$(minimal_root "$suite" "$scratch" dpkg-dev apt-utils) ||
    die "mmdebstrap could not make the root"

# What autopkgtest tests: the .changes as built, or the stub package with the built source.
if "$stub"; then
    dir=$(dirname "$changes")
    # This machine's package: the release puts the other architectures' beside it.
    deb=$(echo "$dir"/linkwalk_*_"$(dpkg --print-architecture)".deb) \
        dsc=$(echo "$dir"/linkwalk_*.dsc)
    if [ ! -f "$deb" ] || [ ! -f "$dsc" ]; then
        die "no single linkwalk .deb and .dsc beside $changes"
    fi
    # The package as built, its program replaced by C that writes the nine lines with puts and
    # exits 0: no check of a write, of the close, or of an allocation (it makes none).
    dpkg-deb -R "$deb" "$scratch/stub" || die "dpkg-deb cannot unpack $deb"
    {
        echo '#include <stdio.h>'
        echo 'int main(void) {'
        sed 's/[\\"]/\\&/g; s/.*/    puts("&");/' "$golden"
        echo '    return 0;'
        echo '}'
    } >"$scratch/stub.c"
    cc -O2 -o "$scratch/stub/usr/bin/linkwalk" "$scratch/stub.c" ||
        die "the stub program does not compile"
    "$scratch/stub/usr/bin/linkwalk" | cmp -s - "$golden" ||
        die "the stub program does not write the nine lines"
    if ! (cd "$scratch/stub" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums) ||
        ! dpkg-deb --root-owner-group -b "$scratch/stub" "$scratch/linkwalk_stub.deb" >/dev/null; \
            then
        die "the stub package cannot be built"
    fi
    tested=("$scratch/linkwalk_stub.deb" "$dsc")
    echo "-- $(date +%T) autopkgtest on a stub of $deb, whose program only prints the nine lines," \
        "in $base"
else
    tested=("$changes")
    echo "-- $(date +%T) autopkgtest on $changes, in $base"
fi

# Root's subordinate ids, or a range lent for this run: 65536 ids above every range listed. Both
# files are there to lay the lent ones over: Debian's login package, which every system has, makes
# them, empty, when it is installed.
run=()
if ! grep -Eq '^(root|0):' /etc/subuid 2>/dev/null ||
    ! grep -Eq '^(root|0):' /etc/subgid 2>/dev/null; then
    for file in /etc/subuid /etc/subgid; do
        [ -f "$file" ] || die "$file is missing: there is no file to lay the lent ids over"
    done
    start=$(cat /etc/subuid /etc/subgid | awk -F: 'NF == 3 && $2 + $3 > top { top = $2 + $3 }
                                                   END { print (top > 100000 ? top : 100000) }')
    echo "root:$start:65536" >"$scratch/subuid"
    cp "$scratch/subuid" "$scratch/subgid"
    echo "this machine lists no subordinate ids for root: lending root:$start:65536 for this run"
    run=(unshare --mount --propagation private bash "$self" --with-subids "$scratch/subuid" \
        "$scratch/subgid")
fi

# The testbed is unpacked under the scratch folder; the tests' logs and the summary go there too.
"${run[@]}" autopkgtest --output-dir="$scratch/out" --summary-file="$scratch/summary" \
    "${tested[@]}" \
    -- unshare --release "$suite" --tarball "$base" --prefix "$scratch/testbed-" >"$scratch/log" \
        2>&1 ||
    status=$?

# autopkgtest's exit status: 0 every test passed, 2 some were skipped, 4 one failed, 8 there were
# no tests; 12 and above, autopkgtest itself or the testbed failed.
[ -s "$scratch/summary" ] || { cat "$scratch/log" >&2; die \
    "autopkgtest left no summary (status $status)"; }
echo "autopkgtest's summary ($suite, status $status):"
cat "$scratch/summary"
if "$stub"; then
    # The golden output alone cannot tell the stub from the program; the failure reports must.
    expected=$'golden-output        PASS\nfailure-reports      FAIL non-zero exit status 1'
    if [ "$(cat "$scratch/summary")" != "$expected" ]; then
        cat "$scratch/log" >&2
        die "the tests did not fail the stub as expected: golden-output PASS, failure-reports FAIL"
    fi
    # The cases the stub failed, from the test's own output.
    grep -h '^FAIL: \|passed, .* failed$' "$scratch/out/failure-reports-stdout" 2>/dev/null |
        sed 's/^/  /'
    echo "the tests fail a program that only prints the nine lines"
    exit 0
fi
if [ "$status" -ne 0 ] || grep -vq ' PASS$' "$scratch/summary"; then
    cat "$scratch/log" >&2
    die "autopkgtest did not pass every test on $changes ($suite)"
fi
grep -h 'passed, .* failed$' "$scratch/out/failure-reports-stdout" | sed 's/^/  /'
echo "autopkgtest: every test of debian/tests passed on the installed package ($suite)"
