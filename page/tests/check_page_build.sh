#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks what linkwalk.html must be as a file: one of at most 256 KiB (docs/performance.md says
# why), holding the module that the build stripped, that names no folder of the build, and that
# the same inputs rebuild byte for byte
# elsewhere: in another folder, from a copy of the module under another name, in another time
# zone and locale, with another umask.
#
# Usage: check_page_build.sh NODE PAGE-BUILDER NODE-MODULES MODULE RELEASED IN-ORDER WRONG-ORDER
#                           PAGE SOURCE-DIR BINARY-DIR
#   RELEASED, IN-ORDER, WRONG-ORDER  the recordings, as page/record.mjs made them
set -u
# shellcheck source=../../tests/lib.sh
. "$(dirname "$0")/../../tests/lib.sh"
node=$1 builder=$(realpath "$2") modules=$(realpath "$3") module=$4 released=$5 in_order=$6
wrong_order=$7 page=$8 source_dir=$9 binary_dir=${10}

size=$(stat -c %s "$page")
if [ "$size" -gt 262144 ]; then
    fail "$page is $size bytes, over 256 KiB"
else
    echo "$page: $size bytes, within 256 KiB"
fi
# The module, base64, is the page's data block: byte for byte the stripped one.
block='<script type="application/wasm" id="module">'
embedded=$(sed -n "s|.*$block\\([^<]*\\)</script>.*|\\1|p" "$page")
if [ "$embedded" != "$(base64 -w 0 "$module")" ]; then
    fail "the page does not hold $module as it is"
fi
for folder in "$source_dir" "$binary_dir" "$HOME"; do
    if grep -qF "$folder" "$page"; then
        fail "the page names the folder $folder"
    fi
done

make_scratch
cp "$module" "$scratch/other-name.wasm"
cp "$released" "$scratch/released.json"
cp "$in_order" "$scratch/in.json"
cp "$wrong_order" "$scratch/wrong.json"
if ! (cd "$scratch" && umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
        "$node" "$builder" "$modules" other-name.wasm released.json in.json wrong.json again.html \
        >/dev/null); then
    fail "the page could not be built again"
elif ! cmp "$page" "$scratch/again.html"; then
    fail "the page built again in another folder is not the same bytes"
else
    echo "built again elsewhere: the same $size bytes"
fi
exit "$status"
