#!/usr/bin/env bash
# The whole test suite: installs what is missing (the product's packages and the tests'),
# builds everything with the tests switched on, runs CTest. With --windows it also
# cross-builds the Windows plug-in, app and renderer (scripts/build-windows.sh) for the
# tests labelled "windows", which run them under Wine; without it those report skipped.
# Usage: scripts/test.sh [--windows]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEX_BUILD_DIR:-$root/build}"
windows=0
case "${1:-}" in
    --windows) windows=1 ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--windows]" >&2; exit 2 ;;
esac
bash "$root/scripts/deps.sh" apt-packages.txt apt-packages-tests.txt
ORVEX_BUILD_TESTS=ON bash "$root/scripts/build.sh"
if [ "$windows" = 1 ]; then
    ORVEX_BUILD_DIR="$build" ORVEX_BUILD_TESTS=ON bash "$root/scripts/build-windows.sh"
fi
# The sanitizer and validator trees are built from CTest, under the test HOME below: they
# keep using the user's compiler cache, with paths relative to this clone.
export CCACHE_BASEDIR="$root"
if command -v ccache > /dev/null; then export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"; fi
cd "$build"
# Tests never see the real user's folders: HOME and the XDG folders point into the build tree.
export HOME="$build/test-home" XDG_CONFIG_HOME="$build/test-home/.config" XDG_DATA_HOME="$build/test-home/.local/share"
unset XDG_DOCUMENTS_DIR
rm -rf "$HOME" && mkdir -p "$HOME"
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 1800 | tee ctest-output.log || status=$?
# CTest names the skipped tests; each says why in its output.
skipped=$(grep -c '(Skipped)$' ctest-output.log || true)
if [ "$skipped" -gt 0 ]; then
    echo "Skipped: $skipped tests, because"
    grep -h "skipped: " Testing/Temporary/LastTest.log | sort -u | sed 's/^/  /'
fi
exit $status
