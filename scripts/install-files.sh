#!/usr/bin/env bash
# Puts the built plug-ins, app, renderer and factory presets in place and renders a short
# demo through the plug-in. Usage: scripts/install-files.sh <build folder>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
source "$root/scripts/install-locations.sh"
artefacts="$build/OrvexPlate_artefacts/Release"

mkdir -p "$(dirname "$vst3_bundle")" "$(dirname "$lv2_bundle")"
rm -rf "$vst3_bundle" "$lv2_bundle"
cp -r "$artefacts/VST3/$product.vst3" "$vst3_bundle"
cp -r "$artefacts/LV2/$product.lv2" "$lv2_bundle"
give_to_user "$vst3_bundle" "$lv2_bundle"
echo "installed: $vst3_bundle"
echo "installed: $lv2_bundle"

sudo=$(sudo_for "$prefix/bin")
$sudo install -D -m 755 "$artefacts/Standalone/$product" "$app"
$sudo install -D -m 755 "$build/tools/render/orvex-plate-render" "$renderer"
echo "installed: $app"
echo "installed: $renderer"

$(sudo_for "$factory_presets") bash "$root/scripts/install-factory-presets.sh" "$factory_presets"

mkdir -p "$demo_folder"
"$renderer" --demo "${demo_files[0]}"
"$renderer" "${demo_files[0]}" "${demo_files[1]}" --set Mix=35% --set "Pre Delay=20 ms"
give_to_user "$demo_folder"
echo "demo: ${demo_files[1]} (dry: $(basename "${demo_files[0]}"))"
