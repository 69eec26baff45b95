#!/usr/bin/env bash
# The Windows renderer against the Linux one: both render the demo phrase with the same
# settings; the Windows WAV and FLAC must hold the Linux WAV's sound.
# Usage: compare-renders.sh FOLDER LINUX_RENDERER WINDOWS_RENDERER.exe COMPARE_TOOL WINE_RUN
set -euo pipefail
folder=$1 linux=$2 windows=$3 compare=$4 wine_run=$5
if [ ! -f "$windows" ]; then
    echo "skipped: no Windows build (scripts/test.sh --windows makes one): $windows"
    exit 77
fi
mkdir -p "$folder"
cd "$folder"
settings=(--set Plate=Drum --set Time=2s --set Mix=40% --set "Pre Delay=20 ms" --set Lowpass=8k)
"$linux" --demo demo.wav
"$linux" demo.wav linux-render.wav "${settings[@]}"
"$wine_run" "$windows" demo.wav windows-render.wav "${settings[@]}"
"$wine_run" "$windows" demo.wav windows-render.flac "${settings[@]}"
"$compare" linux-render.wav windows-render.wav
"$compare" linux-render.wav windows-render.flac
