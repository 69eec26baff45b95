#!/usr/bin/env bash
# Installs what the product needs, builds it in Release (no tests), puts the plug-ins, the
# standalone app, the renderer and the factory presets in place, and renders a short demo.
#   ORVEX_PREFIX            where the app and the renderer go (default /usr/local)
#   ORVEX_FACTORY_PRESETS   where the factory presets go (default: the folder the plug-in
#                           reads, /opt/Quillmar Audio/Orvex Plate/Factory Presets)
#   ORVEX_BUILD_DIR         the build folder (default ./build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh" apt-packages.txt
ORVEX_BUILD_TESTS=OFF bash "$root/scripts/build.sh"
bash "$root/scripts/install-files.sh" "${ORVEX_BUILD_DIR:-$root/build}"
