#!/usr/bin/env bash
# Installs the factory presets (presets/factory, with its category folders) into
# the shared folder the plug-in reads them from. Needs write access there (sudo).
# Usage: scripts/install-factory-presets.sh [destination folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/install-locations.sh"

source_dir="$root/presets/factory"
destination="${1:-$factory_presets}"

mkdir -p "$destination"
cp -R "$source_dir/." "$destination/"
chmod -R a+rX "$destination"
echo "Factory presets installed in $destination"
