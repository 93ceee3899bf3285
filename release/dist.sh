#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Makes linkwalk's release, every download of it, in build/dist; cmake --workflow --preset dist
# runs it. It reads top to bottom like the release checklist it is:
#   1. what it needs is here: the tools, one version in project() and debian/changelog, a clean
#      tree, a usable signing key if one is named;
#   2. the source tarball, made from the files git tracks; everything after is built from the
#      tarball's files alone, unpacked in build/dist-work;
#   3. the Debian packages: amd64 built and tested, the other seven CPUs cross-built;
#   4. the static Linux executables, one for each of those CPUs, checked for their hardening;
#   5. the Windows zip, the WebAssembly module, the page that runs it and the course package that
#      holds the page, from their workflows;
#   6. the bill of materials, SHA256SUMS and, with a key, the signatures;
#   7. every asset checked as a user would use it (release/check_release.sh).
# Only then do the assets move to build/dist: a failed run leaves none there.
#
# Usage: dist.sh [SOURCE_DIR]
# Environment:
#   SOURCE_DATE_EPOCH     the release's time; by default that of debian/changelog's last entry,
#                         as dpkg takes it, so that an unpacked tarball gives the same
#   LINKWALK_SIGNING_KEY  an OpenPGP key (its id or fingerprint) to sign SHA256SUMS and the source
#                         tarball with; without it, nothing is signed
#   DEB_BUILD_OPTIONS     nocheck leaves out the test suites of the builds; the assets, the same
#                         either way, are still checked
set -u
# The project's shell convention (tools/lib.sh): every failure that matters is handled where it
# happens; here each one stops the release.
# shellcheck source=../tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"
# The builds are make's own: none takes flags from a make that started this one (cmake --build's
# make passes -s, which would hide the compile commands from the package's build log).
unset MAKEFLAGS MFLAGS MAKELEVEL
src=$(cd "${1:-$(dirname "$0")/..}" && pwd -P) || die "no source folder ${1:-}"
out=$src/build/dist work=$src/build/dist-work
# shellcheck source=../tools/architectures.sh
. "$src/tools/architectures.sh"

# logged NAME COMMAND...: runs a command with its output in build/dist-work/logs/NAME.log, and
# shows the log's end if it fails.
logged() {
    local log=$work/logs/$1.log
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        die "failed: $* (its log: ${log#"$src"/})"
    fi
}
nocheck=
[[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] && nocheck=yes

# A failed run leaves no assets behind, and no older release passes for this one.
{ rm -rf "$out" "$work" && mkdir -p "$work/logs" "$work/assets"; } || die "no folder $work"
assets=$work/assets

step "1. what the release needs"
[ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ] ||
    die "the release is made on amd64 (Debian or a derivative)," \
        "which builds its amd64 package natively"
# need COMMAND PACKAGE: notes COMMAND as missing (want) when it is not found, on PATH or where
# Debian's wine64 keeps its program.
need() { [ -x "/usr/lib/wine/$1" ] || want "$1" "$2"; }
need dpkg-buildpackage dpkg-dev
need dh debhelper
need cmake cmake
need g++ g++
need gzip gzip
need sha256sum coreutils
need readelf binutils
need node nodejs
need npm npm
need unshare util-linux
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
need wine64 wine64
need clang clang
# Debian's clang 14 links a module with wasm-ld-14, which lld-14 brings (lld's wasm-ld is unused).
need wasm-ld-14 lld-14
need wasm-objdump wabt
need wasm-opt binaryen
# The course package is zipped by Info-ZIP's zip, and its manifest checked with xmllint.
need zip zip
need xmllint libxml2-utils
for arch in "${arches[@]:1}"; do
    need "${triple[$arch]}-g++" "g++-${triple[$arch]}"
done
for arch in "${arches[@]}"; do
    need "qemu-${qemu[$arch]}" qemu-user
done
[ -z "${LINKWALK_SIGNING_KEY:-}" ] || need gpg gnupg
# A git checkout's source is what git tracks, so git must be here to say.
[ ! -e "$src/.git" ] || need git git
die_if_missing

# The version is project()'s; debian/changelog's last entry, which dpkg takes the packages' version
# and the release's time from, must name the same.
version=$(project_version "$src") || die "no VERSION in CMakeLists.txt's project()"
changelog_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -SVersion) ||
    die "dpkg-parsechangelog cannot read debian/changelog"
[ "$version" = "$changelog_version" ] ||
    die "debian/changelog's last entry is $changelog_version, but project() says $version:" \
        "make them agree"
echo "version $version"

# In a git checkout the source is what git tracks, and it must be what HEAD holds: an asset built
# from changes no tarball holds could never be rebuilt. Outside git (an unpacked tarball), it is
# every file but build/.
# (A work tree's own top: an unpacked tarball in another project's build folder is no checkout.)
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
    changed=$(git -C "$src" status --porcelain --untracked-files=no)
    [ -z "$changed" ] || die \
        "the tracked files have uncommitted changes; commit or stash them first:
$changed"
    echo "source: the files of HEAD, $(git -C "$src" rev-parse HEAD)"
else
    echo "source: every file of $src but those built (not a git checkout)"
fi
source_files "$src" >"$work/files" || die "the files of $src cannot be listed"

[ -n "${SOURCE_DATE_EPOCH:-}" ] ||
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$src/debian/changelog" -STimestamp) ||
    die "no time in debian/changelog's last entry"
export SOURCE_DATE_EPOCH
echo "time: SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T UTC'))"

if [ -n "${LINKWALK_SIGNING_KEY:-}" ]; then
    echo test >"$work/key-test" || die "no file in $work"
    gpg --batch --yes --local-user "$LINKWALK_SIGNING_KEY" --armor --detach-sign \
        --output "$work/key-test.asc" "$work/key-test" 2>"$work/logs/key-test.log" ||
        die "the signing key $LINKWALK_SIGNING_KEY cannot be used:" \
            "$(tail -n 3 "$work/logs/key-test.log")"
    echo "signing with $LINKWALK_SIGNING_KEY"
else
    echo "LINKWALK_SIGNING_KEY is not set: the release will not be signed"
fi

# tarball DIR NAME ARCHIVE: writes DIR's files under NAME/ into ARCHIVE, the same bytes for the same
# files on every machine: names sorted, owner and group 0, every time the release's, modes as git
# keeps them whatever the umask, and gzip without a name or a time.
tarball() {
    local dir=$1 name=$2 archive=$3
    (cd "$dir" && find . -type f -printf '%P\0' | sort -z) |
        tar --create --directory="$dir" --null --no-recursion --files-from=- --format=gnu \
            --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" --mode=go=u,go-w \
            --transform="s,^,$name/," |
        gzip -9 -n >"$archive"
    all_passed "${PIPESTATUS[@]}" || die "$archive could not be made"
}
# all_passed STATUS...: every status of a pipeline is 0.
all_passed() {
    local status
    for status in "$@"; do [ "$status" -eq 0 ] || return 1; done
}

step "2. the source tarball"
tree=$work/linkwalk-$version
mkdir -p "$tree" || die "no folder $tree"
tar --create --directory="$src" --null --files-from="$work/files" |
    tar --extract --directory="$tree"
all_passed "${PIPESTATUS[@]}" || die "the source could not be copied into $tree"
tarball "$tree" "linkwalk-$version" "$assets/linkwalk-$version.tar.gz"
echo "linkwalk-$version.tar.gz; the release is built from its files, in ${tree#"$src"/}"
# The build's own checks of the source tree see the tarball's files, not a git checkout's.
cd "$tree" || die "no folder $tree"

step "3. the Debian packages"
if [ -n "$nocheck" ]; then
    logged deb-amd64 dpkg-buildpackage -us -uc -j2 -Pnocheck
else
    logged deb-amd64 dpkg-buildpackage -us -uc -j2
fi
if [ -n "$nocheck" ]; then
    echo "amd64: built (nocheck: not tested)"
else
    echo "amd64: built and tested"
fi
for arch in "${arches[@]:1}"; do
    # Debian's way of cross-building: the target's architecture, and the profiles that say a cross
    # build runs no tests.
    DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} nocheck" \
        logged "deb-$arch" dpkg-buildpackage -a "$arch" -Pcross,nocheck -B -us -uc -j2
    echo "$arch: cross-built"
done
for arch in "${arches[@]}"; do
    cp "$work/linkwalk_${version}_$arch.deb" "$assets/" || die "no package for $arch"
done

# The toolchain each asset was built with, for the bill of materials: the compiler, the C library
# and the C++ library, each as the Debian package that brings it, with its version.
# tool ASSET KIND PACKAGE: one line of it, for a tool of KIND that PACKAGE brings: the package
# installed for this machine's architecture, which ran the build, or the one for all
# architectures (a cross or WebAssembly library). Where another architecture is enabled, dpkg
# knows a package once for each, so an unqualified name could give two versions run together;
# exactly one must come.
tool() {
    local version
    version=$(dpkg-query -W -f='${db:Status-Abbrev}|${Version}\n' \
        "$3:$(dpkg --print-architecture)" "$3:all" 2>/dev/null | sed -n 's/^ii *|//p')
    if [ -z "$version" ] || [ "$(wc -l <<<"$version")" -ne 1 ]; then
        die "the bill of materials needs one installed version of $3, for $1;" \
            "dpkg has: ${version:-none}"
    fi
    printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$version"
}
# toolchain ASSET ARCH: the lines of the toolchain of GCC for ARCH, native or cross.
toolchain() {
    local asset=$1 arch=$2 major suffix=''
    major=$("${triple[$arch]}-gcc" -dumpversion) || die "no ${triple[$arch]}-gcc"
    [ "$arch" = amd64 ] || suffix=-$arch-cross
    tool "$asset" compiler "g++-$major${suffix:+-${triple[$arch]}}"
    tool "$asset" c-library "libc6-dev$suffix"
    tool "$asset" c++-library "libstdc++-$major-dev$suffix"
}
for arch in "${arches[@]}"; do
    toolchain "linkwalk_${version}_$arch.deb" "$arch"
done >"$work/toolchains" || die "no file $work/toolchains"

step "4. the static Linux executables"
for arch in "${arches[@]}"; do
    name=linkwalk-$version-linux-$arch
    logged "linux-$arch" cmake --workflow --preset "linux-$arch"
    # Checked as every build is, before its symbols are stripped.
    objdump=objdump
    [ "$arch" = amd64 ] || objdump=${triple[$arch]}-objdump
    logged "hardening-$arch" bash tests/built/check_hardening.sh "build/linux-$arch/linkwalk" \
        "build/linux-$arch/compile_commands.json" "$objdump"
    logged "install-$arch" cmake --install "build/linux-$arch" --strip --prefix "$work/stage/$arch"
    { mkdir -p "$work/$name" &&
        cp "$work/stage/$arch/bin/linkwalk" "$work/stage/$arch/share/man/man1/linkwalk.1" \
            LICENSE README.md "$work/$name/"; } || die "$name could not be staged"
    tarball "$work/$name" "$name" "$assets/$name.tar.gz"
    toolchain "$name.tar.gz" "$arch" >>"$work/toolchains" || die "no file $work/toolchains"
    if readelf -lW "$work/$name/linkwalk" | grep -q 'Elf file type is DYN'; then
        echo "$name.tar.gz: static-pie"
    else
        echo "$name.tar.gz: static (this C library has no static-pie)"
    fi
done

step "5. the Windows zip, the WebAssembly module, its page and the course package"
# The release always has the page: its build, not a missing npm, decides.
logged wasi-page cmake --preset wasi -DLINKWALK_PAGE=ON
# A zip keeps each file's time as a local (DOS) time: the release's are UTC's, wherever it is made.
# untested_workflow PRESET: the steps of the PRESET workflow but its tests (windows packs too).
untested_workflow() {
    cmake --preset "$1" && cmake --build --preset "$1" || return 1
    [ "$1" != windows ] || cpack --preset windows
}
workflow=(cmake --workflow --preset)
[ -z "$nocheck" ] || workflow=(untested_workflow)
TZ=UTC logged windows "${workflow[@]}" windows
logged wasi "${workflow[@]}" wasi
cp "build/windows/linkwalk-$version-win64.zip" "$assets/" || die "no Windows zip"
logged install-wasi cmake --install build/wasi --strip --prefix "$work/stage/wasi"
cp "$work/stage/wasi/bin/linkwalk.wasm" "$assets/linkwalk-$version.wasm" || die "no module"
cp build/wasi/linkwalk.html "$assets/linkwalk-$version.html" || die "no page"
cp build/wasi/linkwalk-scorm12.zip "$assets/linkwalk-$version-scorm12.zip" ||
    die "no course package"
# npm_version PACKAGE: the version of PACKAGE that page/package-lock.json pins.
npm_version() {
    node -p "require('./page/package-lock.json').packages['node_modules/$1'].version" ||
        die "page/package-lock.json pins no $1"
}
esbuild=$(npm_version esbuild) || die "page/package-lock.json pins no esbuild"
shim=$(npm_version @bjorn3/browser_wasi_shim) ||
    die "page/package-lock.json pins no @bjorn3/browser_wasi_shim"
{
    tool "linkwalk-$version-win64.zip" compiler g++-mingw-w64-x86-64-posix
    tool "linkwalk-$version-win64.zip" c-library mingw-w64-x86-64-dev
    tool "linkwalk-$version-win64.zip" c++-library g++-mingw-w64-x86-64-posix
    # The page holds the module, and its script bundled with the WASI layer; the course package
    # holds the page, zipped.
    for asset in "linkwalk-$version.wasm" "linkwalk-$version.html" \
        "linkwalk-$version-scorm12.zip"; do
        tool "$asset" compiler clang-14
        tool "$asset" c-library wasi-libc
        tool "$asset" c++-library libc++-14-dev-wasm32
    done
    # Its step-through's recordings are copies of modules that binaryen's wasm-opt made.
    for asset in "linkwalk-$version.html" "linkwalk-$version-scorm12.zip"; do
        tool "$asset" recorder binaryen
        printf '%s\t%s\t%s\t%s\n' "$asset" bundler esbuild "$esbuild"
        printf '%s\t%s\t%s\t%s\n' "$asset" wasi-layer @bjorn3/browser_wasi_shim "$shim"
    done
    tool "linkwalk-$version-scorm12.zip" archiver zip
} >>"$work/toolchains" || die "no file $work/toolchains"
echo "linkwalk-$version-win64.zip, linkwalk-$version.wasm, linkwalk-$version.html," \
    "linkwalk-$version-scorm12.zip"

step "6. the bill of materials, the checksums and the signatures"
# CycloneDX's library, as release/package-lock.json pins it, from npm's cache where it is there
# already (CI fills it), so that no network is needed.
node "$src/tools/npm_ci.mjs" "$src/release" "$work" --omit=optional >"$work/logs/npm.log" 2>&1 ||
    die "npm ci could not install what release/package-lock.json pins, from npm's cache or the" \
        "registry (its log: ${work#"$src"/}/logs/npm.log)"
node "$src/release/sbom.mjs" "$work/node_modules" "$version" "$SOURCE_DATE_EPOCH" "$assets" \
    "$work/toolchains" "$assets/linkwalk-$version.cdx.json" || die "no bill of materials"
{ (cd "$assets" && find . -maxdepth 1 -type f -printf '%P\0' | sort -z |
    xargs -0 sha256sum >"$work/SHA256SUMS" && all_passed "${PIPESTATUS[@]}") &&
    mv "$work/SHA256SUMS" "$assets/"; } || die "no SHA256SUMS"
if [ -n "${LINKWALK_SIGNING_KEY:-}" ]; then
    for file in SHA256SUMS "linkwalk-$version.tar.gz"; do
        gpg --batch --yes --local-user "$LINKWALK_SIGNING_KEY" --armor --detach-sign \
            --output "$assets/$file.asc" "$assets/$file" || die "$file could not be signed"
    done
    echo "signed: SHA256SUMS.asc, linkwalk-$version.tar.gz.asc"
else
    echo "not signed: LINKWALK_SIGNING_KEY is not set"
fi

step "7. every asset checked as a user would use it"
# A failed check names the asset and why; dist says them again as its reason to stop.
bash "$src/release/check_release.sh" "$assets" "$src/tests/e2e/linkwalk.out" "$version" 2>&1 |
    tee "$work/logs/check-release.log"
if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    die "an asset failed its check:" \
        "$(sed -n '/^FAIL: [0-9]* of the release.s checks failed:$/,$p' \
            "$work/logs/check-release.log" | tail -n +2)"
fi

mv "$assets" "$out" || die "the release could not be moved to $out"
step "the release is in ${out#"$src"/}:"
(cd "$out" && ls -l)
