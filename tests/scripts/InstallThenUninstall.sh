#!/usr/bin/env bash
# The built product installed into a temporary HOME, prefix and factory folder, then
# uninstalled: nothing of ours is left, the user's preset and settings stay.
# Usage: InstallThenUninstall.sh <source folder> <build folder> <scratch folder>
set -euo pipefail
source="$1" build="$2" scratch="$3"
rm -rf "$scratch" && mkdir -p "$scratch/home"
export HOME="$scratch/home" ORVEX_PREFIX="$scratch/prefix"
export ORVEX_FACTORY_PRESETS="$scratch/shared/Quillmar Audio/Orvex Plate/Factory Presets"
export XDG_CONFIG_HOME="$HOME/.config"
unset SUDO_USER XDG_DOCUMENTS_DIR
fail() { echo "FAIL: $*"; exit 1; }

user_preset="$HOME/Documents/Quillmar Audio/Orvex Plate/User Presets/Mine.preset"
settings="$HOME/Quillmar Audio/Orvex Plate/Orvex Plate.settings"
mkdir -p "$(dirname "$user_preset")" "$(dirname "$settings")"
echo mine > "$user_preset"
echo settings > "$settings"

bash "$source/scripts/install-files.sh" "$build"
for path in "$HOME/.vst3/Orvex Plate.vst3" "$HOME/.lv2/Orvex Plate.lv2/manifest.ttl" \
            "$ORVEX_PREFIX/bin/orvex-plate" "$ORVEX_PREFIX/bin/orvex-plate-render" \
            "$HOME/Music/Orvex Plate demo/demo-plate.wav"; do
    [ -e "$path" ] || fail "not installed: $path"
done
[ -n "$(find "$ORVEX_FACTORY_PRESETS" -type f)" ] || fail "no factory presets installed"

said="$(bash "$source/scripts/uninstall.sh")"
echo "$said"
grep -q "kept: your presets in $HOME/Documents/Quillmar Audio/Orvex Plate/User Presets" <<< "$said" \
    || fail "user presets' place not said"

# What is left: the user's two files and the folders that hold them or were there before.
left="$(cd "$scratch" && find . -type f | sort)"
expected="$(printf '%s\n' "./home/Documents/Quillmar Audio/Orvex Plate/User Presets/Mine.preset" \
                          "./home/Quillmar Audio/Orvex Plate/Orvex Plate.settings" | sort)"
[ "$left" = "$expected" ] || fail "left behind: $(comm -23 <(echo "$left") <(echo "$expected"))"
[ ! -e "$HOME/Music/Orvex Plate demo" ] || fail "the demo folder is left"
[ ! -e "$ORVEX_FACTORY_PRESETS" ] || fail "the factory presets are left"
echo "install then uninstall: nothing of ours left, the user's files kept"
