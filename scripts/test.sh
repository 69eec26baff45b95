#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, runs CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEX_BUILD_DIR:-$root/build}"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
cd "$build"
# Tests never see the real user's folders: HOME and the XDG folders point into the build tree.
export HOME="$build/test-home" XDG_CONFIG_HOME="$build/test-home/.config" XDG_DATA_HOME="$build/test-home/.local/share"
unset XDG_DOCUMENTS_DIR
rm -rf "$HOME" && mkdir -p "$HOME"
ctest --output-on-failure --parallel "$(nproc)" --timeout 1800
