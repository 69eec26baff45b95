#!/bin/sh
# Installs the factory presets (presets/factory, with its category folders) into
# the shared folder the plug-in reads them from. Needs write access there (sudo).
# Usage: scripts/install-factory-presets.sh [destination folder]
set -eu

source_dir=$(cd "$(dirname "$0")/../presets/factory" && pwd)
destination=${1:-"/opt/Quillmar Audio/Orvex Plate/Factory Presets"}

mkdir -p "$destination"
cp -R "$source_dir/." "$destination/"
chmod -R a+rX "$destination"
echo "Factory presets installed in $destination"
