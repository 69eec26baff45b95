#!/usr/bin/env bash
# Configures and builds in Release into ./build (or $ORVEX_BUILD_DIR). ORVEX_BUILD_TESTS=OFF
# builds the product alone (what the install puts in place); the default adds the tests
# and benches.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEX_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEX_BUILD_TESTS="${ORVEX_BUILD_TESTS:-ON}"
cmake --build "$build" --parallel "$(nproc)"
