# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The program's two failure reports, as it writes them on standard error (less the last line
# feed), sourced by the end-to-end and the system-call tests.

# The C library's message for each error a write or an allocation may meet.
declare -A errno_message=(
    [EIO]='Input/output error' [ENOSPC]='No space left on device'
    [EAGAIN]='Resource temporarily unavailable' [EPIPE]='Broken pipe'
    [ENOMEM]='Cannot allocate memory' [EBADF]='Bad file descriptor')
# heap_report EOL: the report of an exhausted heap, after the line end EOL.
heap_report() { printf '%sraised STORAGE_ERROR : heap exhausted' "$1"; }
# write_report ERROR: the report of a write to standard output that failed with ERROR (EPIPE, ...).
write_report() { printf '\nraised WRITE_ERROR : standard output: %s' "${errno_message[$1]}"; }
