#!/usr/bin/env bash
# Removes what scripts/install.sh put in place, and nothing the user made: user presets and
# the settings file stay, and so do the Debian packages the install added. Takes the same
# ORVEX_PREFIX and ORVEX_FACTORY_PRESETS as the install.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/install-locations.sh"

remove() {
    local path
    for path in "$@"; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            $(sudo_for "$(dirname "$path")") rm -rf "$path"
            echo "removed: $path"
        fi
    done
}
# A folder of ours goes only once nothing is left in it.
remove_if_empty() {
    local folder
    for folder in "$@"; do
        if [ -d "$folder" ] && [ -z "$(ls -A "$folder")" ]; then remove "$folder"; fi
    done
}

remove "$vst3_bundle" "$lv2_bundle" "$app" "$renderer" "$factory_presets" "${demo_files[@]}"
remove_if_empty "${our_folders[@]}"

# The documents folder as the plug-in finds it: XDG_DOCUMENTS_DIR, else user-dirs.dirs,
# else ~/Documents.
documents="${XDG_DOCUMENTS_DIR:-}"
dirs_file="${XDG_CONFIG_HOME:-$user_home/.config}/user-dirs.dirs"
if [ -z "$documents" ] && [ -f "$dirs_file" ]; then
    documents="$(sed -n 's/^XDG_DOCUMENTS_DIR="\(.*\)"$/\1/p' "$dirs_file" | tail -1)"
    documents="${documents/#\$HOME/$user_home}"
fi
[ -n "$documents" ] && [ -d "$documents" ] || documents="$user_home/Documents"
echo "kept: your presets in $documents/$maker/$product/User Presets"
echo "kept: the editor's settings in $settings_file"
echo "kept: the Debian packages the install added (scripts/apt-packages.txt lists them)"
