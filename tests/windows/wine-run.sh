#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, in the Wine prefix WINEPREFIX (made by
# wine-run.sh --new-prefix); exits 77 (skipped) when the program is absent.
# Usage: wine-run.sh PROGRAM.exe [ARGUMENTS...] | wine-run.sh --new-prefix
set -euo pipefail
if [ "$1" = --new-prefix ]; then
    rm -rf "$WINEPREFIX" "$WINEPREFIX.home"
    set -- wineboot --init
elif [ ! -f "$1" ]; then
    echo "skipped: no Windows build (scripts/test.sh --windows makes one): $1"
    exit 77
fi
# Wine links the prefix's Documents and Desktop to those in HOME: a home of the prefix's own
# keeps the real user's folders out of reach.
export HOME="$WINEPREFIX.home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
status=0
/usr/lib/wine/wine64 "$@" || status=$?
/usr/lib/wine/wineserver64 -w # whatever the program started has ended too
exit $status
