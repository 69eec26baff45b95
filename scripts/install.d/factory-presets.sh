#!/usr/bin/env bash
# Step of scripts/install.sh: the factory presets into the shared folder the
# plug-in reads them from (/opt/Quillmar Audio/Orvex Plate/Factory Presets).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
sudo=""
if [ "$(id -u)" -ne 0 ] && [ ! -w /opt ]; then sudo="sudo"; fi
$sudo bash "$root/scripts/install-factory-presets.sh"
