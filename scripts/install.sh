#!/usr/bin/env bash
# Installs every dependency, builds Release, installs the plug-ins, the standalone
# app, the renderer and the factory presets, and renders a short demo.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEX_BUILD_DIR:-$root/build}"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"

# When run through sudo, install for the user who called it.
user_home="$HOME"
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user_home="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
fi
prefix="${ORVEX_PREFIX:-/usr/local}"
sudo=""
if [ "$(id -u)" -ne 0 ] && [ ! -w "$prefix/bin" ]; then sudo="sudo"; fi

artefacts="$build/OrvexPlate_artefacts/Release"
mkdir -p "$user_home/.vst3" "$user_home/.lv2"
rm -rf "$user_home/.vst3/Orvex Plate.vst3" "$user_home/.lv2/Orvex Plate.lv2"
cp -r "$artefacts/VST3/Orvex Plate.vst3" "$user_home/.vst3/"
cp -r "$artefacts/LV2/Orvex Plate.lv2" "$user_home/.lv2/"
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    chown -R "$SUDO_USER": "$user_home/.vst3/Orvex Plate.vst3" "$user_home/.lv2/Orvex Plate.lv2"
fi
$sudo install -D -m 755 "$artefacts/Standalone/Orvex Plate" "$prefix/bin/orvex-plate"
echo "installed: $user_home/.vst3/Orvex Plate.vst3"
echo "installed: $user_home/.lv2/Orvex Plate.lv2"
echo "installed: $prefix/bin/orvex-plate"

for step in "$root"/scripts/install.d/*.sh; do
    [ -e "$step" ] || continue
    ORVEX_BUILD="$build" ORVEX_PREFIX="$prefix" ORVEX_SUDO="$sudo" ORVEX_USER_HOME="$user_home" bash "$step"
done
