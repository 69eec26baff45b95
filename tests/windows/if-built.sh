#!/usr/bin/env bash
# Runs COMMAND when the Windows build has made FILE; otherwise reports the test skipped
# (exit 77), as every test here is without a Windows build.
# Usage: if-built.sh FILE COMMAND [ARGUMENTS...]
set -euo pipefail
if [ ! -e "$1" ]; then
    echo "skipped: no Windows build (scripts/test.sh --windows makes one): $1"
    exit 77
fi
shift
exec "$@"
