#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks a release's assets as their users would use them:
#   - each static Linux executable's tarball holds the program, its manual page, the licence and
#     the README; the program needs no library and writes the golden output under qemu-user for
#     its CPU, and the amd64 one in an empty root that holds nothing but itself;
#   - each Debian package is for its architecture, and its program, built for that CPU, writes the
#     golden output under qemu-user;
#   - the Windows zip's program does under Wine (check_windows_zip.sh), the module under
#     Node's WASI;
#   - the page holds that very module (its browser tests ran in the wasi workflow), and the course
#     package holds its manifest and that very page, and nothing else (its tests, the manifest
#     against the SCORM 1.2 schemas among them, ran in the wasi workflow too);
#   - sha256sum -c SHA256SUMS passes, and SHA256SUMS names every other asset but the signatures;
#   - the bill of materials names every asset with the hash it has;
#   - each signature verifies, and there are both or neither.
# A check that fails says which asset and why, and the failures are listed again at the end.
# Usage: check_release.sh ASSET_DIR GOLDEN VERSION
set -u
dir=$(realpath "$1") golden=$(realpath "$2") version=$3 here=$(dirname "$(realpath "$0")")
# shellcheck source=../tools/lib.sh
. "$here/../tools/lib.sh"
make_scratch
# golden_run COMMAND...: the command writes exactly the golden output, nothing on standard error,
# and exits 0; where not, why says what it did. A library preloaded into this run (faketime's,
# when a build is run at another time) is not the program's: qemu would hand it to a program of
# another CPU.
golden_run() {
    local ran
    env -u LD_PRELOAD "$@" >"$scratch/out" 2>"$scratch/err"
    ran=$?
    if [ "$ran" -ne 0 ]; then
        why="it exited $ran, saying: $(head -c 300 "$scratch/err")"
    elif ! cmp -s "$scratch/out" "$golden"; then
        why="its output is not the golden output (<): $(diff "$golden" "$scratch/out" |
            head -n 5 | tr '\n' ' ')"
    elif [ -s "$scratch/err" ]; then
        why="it wrote on standard error: $(head -c 300 "$scratch/err")"
    fi
    [ -z "$why" ]
}
# same_lines WHAT EXPECTED ACTUAL: the two files are the same, or why names the lines that differ.
same_lines() {
    cmp -s "$2" "$3" && return 0
    why="$1 differ: $(diff "$2" "$3" | grep '^[<>]' | head -n 6 | tr '\n' ' ')"
    false
}

# shellcheck source=../tools/architectures.sh
. "$here/../tools/architectures.sh"
# is_for ARCH PROGRAM: PROGRAM is an ELF program of ARCH's machine, class and float ABI, as
# tools/architectures gives them.
is_for() {
    local header machine class flags
    header=$(readelf -hW "$2" 2>&1) || { why="readelf cannot read it: $header"; return 1; }
    machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
    class=$(sed -n 's/^ *Class: *//p' <<<"$header")
    flags=$(sed -n 's/^ *Flags: *//p' <<<"$header")
    # readelf may name the machine's maker first: "Advanced Micro Devices X86-64".
    [[ $machine == *"${elf_machine[$1]}" && $class == "${elf_class[$1]}" ]] &&
        { [ "${float_abi[$1]}" = - ] || [[ $flags == *"${float_abi[$1]}-float ABI"* ]]; } &&
        return 0
    why="readelf says: $(grep -E 'Class:|Machine:|Flags:' <<<"$header" | tr -s ' \n' ' ')"
    false
}
# static_program PROGRAM: PROGRAM asks for no loader and needs no library.
static_program() {
    ! readelf -lW "$1" | grep -q INTERP && ! readelf -dW "$1" | grep -q NEEDED
}
# runs_zipped ZIP: check_windows_zip.sh passes on ZIP; its output is shown only if it fails.
runs_zipped() {
    bash "$here/check_windows_zip.sh" "$1" "$golden" >"$scratch/zip.log" 2>&1 && return 0
    cat "$scratch/zip.log" >&2
    why=$(grep -m 1 FAIL "$scratch/zip.log")
    false
}
# holds_module PAGE MODULE: the page holds the module as base64.
holds_module() {
    grep -qF "$(base64 -w 0 "$2")" "$1" || { why="the module as base64 is not in the page"; false; }
}
# holds_page PACKAGE PAGE: the course package holds imsmanifest.xml and PAGE as linkwalk.html, byte
# for byte, and nothing else.
holds_page() {
    local unpacked=$scratch/course-package files
    if ! { mkdir -p "$unpacked" && (cd "$unpacked" && cmake -E tar xf "$1"); }; then
        why="it cannot be unpacked"
        return 1
    fi
    files=$(cd "$unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
    [ "$files" = "./imsmanifest.xml ./linkwalk.html " ] || { why="it holds $files"; return 1; }
    cmp -s "$unpacked/linkwalk.html" "$2" || { why="its linkwalk.html is another page"; false; }
}
# sums_check FOLDER: sha256sum -c SHA256SUMS passes there; where not, why names what failed.
sums_check() {
    (cd "$1" && sha256sum --quiet --strict -c SHA256SUMS) >"$scratch/sums" 2>&1 && return 0
    why=$(grep -v '^sha256sum: WARNING' "$scratch/sums" | tr '\n' ' ')
    false
}
# verified FILE: FILE.asc is a good signature of FILE; gpg's words are shown only if it is not.
verified() {
    gpg --batch --verify "$1.asc" "$1" 2>"$scratch/gpg" || { cat "$scratch/gpg" >&2; false; }
}

for arch in "${arches[@]}"; do
    name=linkwalk-$version-linux-$arch
    mkdir -p "$scratch/$name.unpacked" || die "no scratch folder"
    check "$name.tar.gz unpacks" tar -xzf "$dir/$name.tar.gz" -C "$scratch/$name.unpacked"
    program=$scratch/$name.unpacked/$name/linkwalk
    printf '%s\n' "$name"/{LICENSE,README.md,linkwalk,linkwalk.1} >"$scratch/$name.wanted"
    tar -tzf "$dir/$name.tar.gz" | sort >"$scratch/$name.held"
    check "$name.tar.gz holds linkwalk, linkwalk.1, LICENSE and README.md under $name/" \
        same_lines 'the files wanted (<) and held (>)' "$scratch/$name.wanted" "$scratch/$name.held"
    check "$name: built for $arch" is_for "$arch" "$program"
    check "$name: needs no library (no loader, nothing NEEDED)" \
        static_program "$program"
    check "$name: the golden output under qemu-${qemu[$arch]}" golden_run "qemu-${qemu[$arch]}" \
        "$program"

    deb=linkwalk_${version}_$arch.deb
    check "$deb unpacks" dpkg-deb -x "$dir/$deb" "$scratch/$deb.unpacked"
    check "$deb: Architecture $arch" same "$(dpkg-deb -f "$dir/$deb" Architecture)" "$arch"
    check "$deb: its program is built for $arch" is_for "$arch" \
        "$scratch/$deb.unpacked/usr/bin/linkwalk"
    what="the golden output under qemu-${qemu[$arch]}, with the C library of ${triple[$arch]}"
    check "$deb: $what" \
        golden_run "qemu-${qemu[$arch]}" -L "/usr/${triple[$arch]}" \
            "$scratch/$deb.unpacked/usr/bin/linkwalk"
done

# Nothing but the program itself in the root it runs in: no loader, no library, no /dev, no /proc.
mkdir "$scratch/empty-root" || die "no scratch folder"
cp "$scratch/linkwalk-$version-linux-amd64.unpacked/linkwalk-$version-linux-amd64/linkwalk" \
    "$scratch/empty-root/" || fail "no linkwalk-$version-linux-amd64 to run in an empty root"
# chroot needs root, or a user namespace where this user is root.
as_root=(unshare --map-root-user)
[ "$(id -u)" -ne 0 ] || as_root=()
check "linkwalk-$version-linux-amd64: the golden output in an empty root holding only itself" \
    golden_run "${as_root[@]}" chroot "$scratch/empty-root" /linkwalk

check "linkwalk-$version-win64.zip: the golden output under Wine" \
    runs_zipped "$dir/linkwalk-$version-win64.zip"
check "linkwalk-$version.wasm: the golden output under Node's WASI" \
    golden_run node "$here/../tools/wasi_run.mjs" "$dir/linkwalk-$version.wasm"

check "linkwalk-$version.html holds linkwalk-$version.wasm, byte for byte" \
    holds_module "$dir/linkwalk-$version.html" "$dir/linkwalk-$version.wasm"
what="imsmanifest.xml and linkwalk-$version.html, byte for byte"
check "linkwalk-$version-scorm12.zip holds $what" \
    holds_page "$dir/linkwalk-$version-scorm12.zip" "$dir/linkwalk-$version.html"

check "sha256sum -c SHA256SUMS" sums_check "$dir"
find "$dir" -maxdepth 1 -type f ! -name SHA256SUMS ! -name '*.asc' -printf '%P\n' |
    sort >"$scratch/assets"
sed 's/^[0-9a-f]*  //' "$dir/SHA256SUMS" | sort >"$scratch/summed"
check "SHA256SUMS names every asset but itself and the signatures" \
    same_lines 'the assets (<) and the names SHA256SUMS has (>)' "$scratch/assets" \
        "$scratch/summed"

# The bill of materials: each file component is an asset with the hash it has now, and every asset
# but the bill itself, SHA256SUMS and the signatures has one.
cat >"$scratch/bom.js" <<'EOF'
const fs = require('node:fs');
const [bomFile] = process.argv.slice(2);
const bom = JSON.parse(fs.readFileSync(bomFile, 'utf8'));
for (const c of bom.components.filter((c) => c.type === 'file')) {
  const hash = (c.hashes || []).find((h) => h.alg === 'SHA-256');
  console.log(`${hash ? hash.content : 'no-hash'}  ${c.name}`);
}
EOF
node "$scratch/bom.js" "$dir/linkwalk-$version.cdx.json" | sort -k 2 >"$scratch/bom-sums"
grep -v -e ' SHA256SUMS$' -e ' linkwalk-[^ ]*\.cdx\.json$' "$dir/SHA256SUMS" |
    sort -k 2 >"$scratch/asset-sums"
check "the bill of materials names every asset with its SHA-256" \
    same_lines 'SHA256SUMS (<) and the bill (>)' "$scratch/asset-sums" "$scratch/bom-sums"

signatures=$(cd "$dir" && find . -maxdepth 1 -name '*.asc' -printf '%P\n' | sort | tr '\n' ' ')
if [ -z "$signatures" ]; then
    echo "skipped: the signatures: the release is not signed"
else
    check "signatures: SHA256SUMS.asc and linkwalk-$version.tar.gz.asc" \
        same "$signatures" "SHA256SUMS.asc linkwalk-$version.tar.gz.asc "
    for file in SHA256SUMS "linkwalk-$version.tar.gz"; do
        check "gpg --verify $file.asc $file" verified "$dir/$file"
    done
fi
if [ "$status" -ne 0 ]; then
    echo "FAIL: ${#failures[@]} of the release's checks failed:" >&2
    printf '  %s\n' "${failures[@]}" >&2
fi
exit "$status"
