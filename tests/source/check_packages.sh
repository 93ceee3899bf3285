#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that the README's apt line, under Build and run, which a reader copies and CI's fresh
# machines install, names exactly the packages of the test group of tools/packages.
# Usage: check_packages.sh SOURCE-DIR
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
source_dir=${1:?usage: check_packages.sh SOURCE-DIR}
line=$(readme_packages "$source_dir" | tr '\n' ' ')
[ -n "$line" ] || die "no apt-get install line in the README's Build and run section"
group=$(bash "$source_dir/tools/packages.sh" test | tr '\n' ' ')
check "the README's apt line is tools/packages' test group (${group% })" same "$line" "$group"
exit "$status"
