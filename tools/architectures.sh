# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # Sourced: the tables are for the scripts that source it.
# The Debian architectures the release is made for, sourced by dist.sh and the release's check:
# each with its GNU triple and qemu-user's name for its CPU. amd64, the first, is the machine's own.
arches=(amd64 arm64 armel armhf i386 ppc64el riscv64 s390x)
declare -A triple=([amd64]=x86_64-linux-gnu [arm64]=aarch64-linux-gnu [armel]=arm-linux-gnueabi
    [armhf]=arm-linux-gnueabihf [i386]=i686-linux-gnu [ppc64el]=powerpc64le-linux-gnu
    [riscv64]=riscv64-linux-gnu [s390x]=s390x-linux-gnu)
declare -A qemu=([amd64]=x86_64 [arm64]=aarch64 [armel]=arm [armhf]=arm [i386]=i386
    [ppc64el]=ppc64le [riscv64]=riscv64 [s390x]=s390x)
