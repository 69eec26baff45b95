#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, runs CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEX_BUILD_DIR:-$root/build}"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
# The sanitizer and validator trees are built from CTest, under the test HOME below: they
# keep using the user's compiler cache, with paths relative to this clone.
export CCACHE_BASEDIR="$root"
if command -v ccache > /dev/null; then export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"; fi
cd "$build"
# Tests never see the real user's folders: HOME and the XDG folders point into the build tree.
export HOME="$build/test-home" XDG_CONFIG_HOME="$build/test-home/.config" XDG_DATA_HOME="$build/test-home/.local/share"
unset XDG_DOCUMENTS_DIR
rm -rf "$HOME" && mkdir -p "$HOME"
ctest --output-on-failure --parallel "$(nproc)" --timeout 1800
