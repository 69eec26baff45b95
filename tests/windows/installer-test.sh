#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix: a silent install puts every file where the
# installer says, the Windows host finds the plug-in in Common Files\VST3, installing again
# over it keeps one copy, and the silent uninstall removes what it installed and leaves the
# user's preset and settings.
# Usage: installer-test.sh WINDOWS_BUILD_DIR HOST_TESTS.exe PREFIX
set -euo pipefail
windows=$1 host=$2 prefix=$3
installer=$(ls "$windows"/Orvex\ Plate-*-windows-x64-setup.exe 2>/dev/null | head -1 || true)
if [ -z "$installer" ] || [ ! -f "$host" ]; then
    echo "skipped: no Windows build (scripts/test.sh --windows makes one) in $windows"
    exit 77
fi
# The prefix's own HOME: Wine links the prefix's Documents to the one in HOME.
export WINEPREFIX="$prefix" HOME="$prefix.home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
rm -rf "$prefix" "$HOME"
mkdir -p "$HOME"
"$wine" wineboot --init
/usr/lib/wine/wineserver64 -w

c="$prefix/drive_c"
program="$c/Program Files/Quillmar Audio/Orvex Plate"
vst3="$c/Program Files/Common Files/VST3/Orvex Plate.vst3"
presets="$c/users/Public/Documents/Quillmar Audio/Orvex Plate/Factory Presets"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmar Audio/Orvex Plate.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvex Plate'
installed=("$program/Orvex Plate.exe" "$program/orvex-plate-render.exe" "$program/Uninstall.exe"
           "$vst3/Contents/x86_64-win/Orvex Plate.vst3" "$presets/INITIALIZE.preset"
           "$presets/Classic Plate.preset" "$menu")
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
install() { "$wine" "$installer" /S; /usr/lib/wine/wineserver64 -w; }

install
for f in "${installed[@]}"; do [ -f "$f" ] || fail "not installed: $f"; done
[ "$(find "$presets" -name '*.preset' | wc -l)" -eq "$(find "$(dirname "$0")/../../presets/factory" -name '*.preset' | wc -l)" ] \
    || fail "the factory presets differ from the source's"
"$wine" reg query "$key" /v DisplayVersion | grep -q "$(basename "$installer" | sed 's/Orvex Plate-\(.*\)-windows-x64-setup.exe/\1/')" \
    || fail "no entry in the list of installed programs"

ORVEX_TEST_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Orvex Plate.vst3\Contents\x86_64-win\Orvex Plate.vst3' \
    "$wine" "$host" --gtest_filter='Formats/HostSees.IdentityOfThePlugin/*' || fail "the host did not find the installed plug-in"

# A user's own preset and the app's settings, as the plug-in and the app keep them.
user_preset="$c/users/$(id -un)/Documents/Quillmar Audio/Orvex Plate/User Presets/Mine.preset"
settings="$c/users/$(id -un)/AppData/Roaming/Orvex Plate.settings"
mkdir -p "$(dirname "$user_preset")" "$(dirname "$settings")"
cp "$presets/Classic Plate.preset" "$user_preset"
echo '<?xml version="1.0"?><PROPERTIES/>' > "$settings"

# Installing again (as a newer version does) leaves one copy of everything.
install
[ "$(find "$c" -name 'Orvex Plate.vst3' -path '*x86_64-win*' | wc -l)" -eq 1 ] || fail "the plug-in is there twice"

"$wine" "$program/Uninstall.exe" /S
/usr/lib/wine/wineserver64 -w
for f in "${installed[@]}"; do [ ! -e "$f" ] || fail "left after uninstalling: $f"; done
[ ! -e "$program" ] || fail "left after uninstalling: $program"
[ ! -e "$vst3" ] || fail "left after uninstalling: $vst3"
! "$wine" reg query "$key" > /dev/null 2>&1 || fail "still listed as installed"
[ -f "$user_preset" ] || fail "the user's preset was removed"
[ -f "$settings" ] || fail "the user's settings were removed"

[ "$failures" -eq 0 ] && echo "installer: all checks passed"
exit $((failures > 0))
