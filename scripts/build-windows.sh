#!/usr/bin/env bash
# Cross-builds the Windows VST3, app and renderer (64-bit, Release) with Debian's MinGW-w64:
# installs what it needs, builds the static libraries once into ~/.cache/orvex-plate
# (scripts/windows/build-deps.sh), builds the asset generators and the assets natively in
# ./build (or $ORVEX_BUILD_DIR), then the Windows tree in its folder windows/ (where the
# tests labelled "windows" look for it). ORVEX_BUILD_TESTS=ON adds the Windows build of the plug-in host
# that the "windows" tests run under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native="${ORVEX_BUILD_DIR:-$root/build}"
windows="$native/windows"
export CCACHE_BASEDIR="$root"

bash "$root/scripts/deps.sh" apt-packages.txt apt-packages-windows.txt

# The libraries are built from Debian's source packages, which apt fetches from a deb-src
# entry: this script's own file, beside the system's lists.
sources=/etc/apt/sources.list.d/orvex-plate-src.sources
if [ ! -f "$sources" ]; then
    echo "build-windows: adding $sources (Debian's source packages, for apt-get source)"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
        "Suites: bookworm bookworm-updates" "Components: main" \
        "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$sources" > /dev/null
    $sudo apt-get update -qq
fi
deps="$(bash "$root/scripts/windows/build-deps.sh" | tail -1)"

# The generators and the assets, from the native tree (configured with the product alone
# unless it exists already).
if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEX_BUILD_TESTS=OFF
fi
cmake --build "$native" --parallel "$(nproc)" --target orvex_binary_data orvex_plate_irs_files OrvexArtwork

cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$deps" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DORVEX_NATIVE_BUILD_DIR="$native" \
    -DORVEX_BUILD_TESTS="${ORVEX_BUILD_TESTS:-OFF}"
cmake --build "$windows" --parallel "$(nproc)"
echo "build-windows: $windows/OrvexPlate_artefacts/Release/VST3/Orvex Plate.vst3"
echo "build-windows: $windows/OrvexPlate_artefacts/Release/Standalone/Orvex Plate.exe"
echo "build-windows: $windows/tools/render/orvex-plate-render.exe"
