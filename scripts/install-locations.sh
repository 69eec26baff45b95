# Sourced by install-files.sh and uninstall.sh: where each installed file goes, so that the
# uninstall removes exactly what the install put in place.
# When run through sudo, the per-user parts go to the user who called it.
user_home="$HOME"
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user_home="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
fi
prefix="${ORVEX_PREFIX:-/usr/local}"
# The maker's and the product's names, as the build states them: the plug-in's folders and
# bundles are named after them.
name_in_build() {
    sed -n "s/^set($1 \"\(.*\)\")\$/\1/p" "$(dirname "${BASH_SOURCE[0]}")/../cmake/OrvexPlugin.cmake"
}
maker="$(name_in_build ORVEX_COMPANY_NAME)"
product="$(name_in_build ORVEX_PRODUCT_NAME)"
if [ -z "$maker" ] || [ -z "$product" ]; then
    echo "cmake/OrvexPlugin.cmake states no maker or product name" >&2
    exit 1
fi
# The plug-in reads its factory presets from the shared folder; tests redirect them.
factory_presets="${ORVEX_FACTORY_PRESETS:-/opt/$maker/$product/Factory Presets}"
vst3_bundle="$user_home/.vst3/$product.vst3"
lv2_bundle="$user_home/.lv2/$product.lv2"
app="$prefix/bin/orvex-plate"
renderer="$prefix/bin/orvex-plate-render"
demo_folder="$user_home/Music/$product demo"
demo_files=("$demo_folder/demo-dry.wav" "$demo_folder/demo-plate.wav")
# Folders of ours, innermost first: removed by the uninstall once empty.
our_folders=("$demo_folder")
if [ -z "${ORVEX_FACTORY_PRESETS:-}" ]; then
    our_folders+=("/opt/$maker/$product" "/opt/$maker")
fi
settings_file="$user_home/$maker/$product/$product.settings"

# sudo where a system folder is not writable by the caller.
sudo_for() {
    local folder="$1"
    while [ ! -e "$folder" ]; do folder="$(dirname "$folder")"; done
    if [ "$(id -u)" -ne 0 ] && [ ! -w "$folder" ]; then echo sudo; fi
}

# The calling user owns what goes into their home, also when run through sudo.
give_to_user() {
    if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then chown -R "$SUDO_USER": "$@"; fi
}
