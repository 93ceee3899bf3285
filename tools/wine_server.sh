#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Starts and stops the Wine server that the tests of a Windows build run under.
#
# Usage: wine_server.sh start|stop WINE64 PREFIX
#   WINE64  Wine's 64-bit loader; its wineserver is beside it
#   PREFIX  the Wine prefix (Wine's Windows folder tree) to use, made on the first start
#
# One persistent server serves every test. Without it each program under test would start a
# server and Wine's helper processes of its own, and a helper that outlives the program keeps its
# standard error open, so the test waits for it. The server is started before the prefix is made,
# so that the helpers made with the prefix belong to it, not to a test.
set -u
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
action=$1 wine64=$2
export WINEPREFIX=$3 WINEDEBUG=-all
wineserver=$(dirname "$wine64")/wineserver

case $action in
start)
    mkdir -p "$WINEPREFIX" || die "no folder $WINEPREFIX"
    # A server left by an interrupted run would refuse the new one.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -p </dev/null >/dev/null 2>&1 || die "$wineserver -p did not start"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # Making a prefix always writes to standard error; it is kept in a log, not shown.
        "$wine64" wineboot --init </dev/null >"$WINEPREFIX.log" 2>&1 ||
            { cat "$WINEPREFIX.log" >&2; die "Wine could not make a prefix in $WINEPREFIX"; }
    fi
    echo "Wine server started for $WINEPREFIX" ;;
stop)
    "$wineserver" -k 2>/dev/null || true
    echo "Wine server stopped" ;;
*)
    echo "usage: wine_server.sh start|stop WINE64 PREFIX" >&2
    exit 2 ;;
esac
