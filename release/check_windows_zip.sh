#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks the Windows download: the zip holds exactly linkwalk.exe, the README and the licence, and
# the unpacked linkwalk.exe, run under Wine, writes the golden output with CR LF line ends (397
# bytes), nothing on standard error, and exits 0.
# Usage: check_windows_zip.sh ZIP GOLDEN [WINEPREFIX]
#   WINEPREFIX  an existing Wine prefix to run in (the windows build's); else a new one is made
set -u
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"
zip=$(realpath "$1") golden=$2
make_scratch

wine64=
for candidate in /usr/lib/wine/wine64 /usr/lib64/wine/wine64 /usr/libexec/wine/wine64 \
    "$(command -v wine64)"; do
    [ -x "$candidate" ] && { wine64=$candidate; break; }
done
[ -n "$wine64" ] || need_tools wine64:wine64
prefix=$(realpath "${3:-$scratch/wine-prefix}")
if [ $# -lt 3 ]; then
    # A new prefix reports its own making on standard error: it is made first, apart from the run.
    WINEDEBUG=-all WINEPREFIX=$prefix "$wine64" wineboot --init >/dev/null 2>&1 ||
        die "Wine could not make a prefix in $prefix"
fi

echo "== $zip"
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip") ||
    die "$zip cannot be unpacked"
files=$(cd "$scratch/unpacked" && find . -type f | LC_ALL=C sort)
echo "$files"
[ "$files" = "$(printf './LICENSE\n./README.md\n./linkwalk.exe')" ] ||
    fail "the zip should hold LICENSE, README.md and linkwalk.exe, and nothing else"

# Windows writes text streams in text mode: each line feed becomes CR LF.
sed 's/$/\r/' "$golden" >"$scratch/golden"
WINEDEBUG=-all WINEPREFIX=$prefix "$wine64" "$scratch/unpacked/linkwalk.exe" >"$scratch/out" \
    2>"$scratch/err"
ran=$?
[ "$ran" -eq 0 ] || fail "linkwalk.exe exited $ran"
cmp "$scratch/out" "$scratch/golden" || fail \
    "linkwalk.exe does not write the golden output with CR LF"
[ -s "$scratch/err" ] && fail "linkwalk.exe wrote to standard error: $(cat "$scratch/err")"
[ "$status" -eq 0 ] && echo \
    "linkwalk.exe from the zip wrote $(wc -c <"$scratch/out") bytes under Wine and exited 0"
exit "$status"
