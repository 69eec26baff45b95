#!/bin/sh
# Sets up and runs the plug-in bench: installs the peer plug-in and lilv from Debian when
# missing, builds the LV2 bundle and the bench, then runs the CPU comparison RUNS times
# (default 3), the idle measure and the memory measure once.
#   bench/plugin/run.sh [build folder]      (SECONDS_OF_AUDIO: default 120)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}

missing=""
for package in dragonfly-reverb-lv2 liblilv-dev lv2-dev; do
    dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target OrvexPlate_LV2 plugin_bench -j2

bundle="$build/OrvexPlate_artefacts/Release/LV2/Orvex Plate.lv2"
for run in $(seq "${RUNS:-3}"); do
    echo "== CPU, run $run"
    "$build/bench/plugin/plugin_bench" cpu "$bundle" "${SECONDS_OF_AUDIO:-120}"
done
echo "== start-up at 44.1 kHz"
"$build/bench/plugin/plugin_bench" startup "$bundle" 44100
echo "== idle"
"$build/bench/plugin/plugin_bench" idle "$bundle"
echo "== memory"
"$build/bench/plugin/plugin_bench" memory "$bundle"
