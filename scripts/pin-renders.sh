#!/usr/bin/env bash
# Rewrites the pinned reference renders (tests/engine/pins, tests/render/pins) from this
# build's output, for a change that alters the sound on purpose: commit the pins with the
# change and say why the sound changed. Builds first, then runs only the pinned renders.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEX_BUILD_DIR:-$root/build}"
ORVEX_BUILD_TESTS=ON bash "$root/scripts/build.sh"
cd "$build"
# As in the test run: the renders never see the real user's folders.
export HOME="$build/test-home" XDG_CONFIG_HOME="$build/test-home/.config" XDG_DATA_HOME="$build/test-home/.local/share"
unset XDG_DOCUMENTS_DIR
mkdir -p "$HOME"
ORVEX_PIN_RENDERS=1 ctest --output-on-failure -R 'ReferenceRenders|PinnedReference'
git -C "$root" status --short -- tests/engine/pins tests/render/pins
