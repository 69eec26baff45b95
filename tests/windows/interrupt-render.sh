#!/usr/bin/env bash
# Ctrl-C stops the Windows renderer and leaves no partial output: two renders under way in
# a batch are interrupted as a Windows console interrupts them (Wine turns SIGINT into the
# console's CTRL_C_EVENT, on a thread of its own, as Windows does), after which the output
# folder is empty and the renderer has ended with STATUS_CONTROL_C_EXIT (0xC000013A; Wine
# passes its low byte, 58, on as the exit status).
# Usage: interrupt-render.sh FOLDER RENDERER.exe  (WINEPREFIX set, made by wine-run.sh --new-prefix)
set -euo pipefail
folder=$1 renderer=$2
if [ ! -f "$renderer" ]; then
    echo "skipped: no Windows build (scripts/test.sh --windows makes one): $renderer"
    exit 77
fi
rm -rf "$folder" && mkdir -p "$folder/out"
cd "$folder"

# 20 s of 16-bit stereo noise at 48 kHz.
le() { # VALUE BYTES: little-endian
    for ((i = 0; i < $2; i++)); do printf "\\x$(printf %02x $((($1 >> (8 * i)) & 255)))"; done
}
bytes=$((20 * 48000 * 4))
{ printf RIFF; le $((bytes + 36)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 2 2; le 48000 4; le 192000 4
  le 4 2; le 16 2; printf data; le $bytes 4; head -c $bytes /dev/urandom; } > a.wav
cp a.wav b.wav

# An hour each (the noise, then the plate on silence), so that both renders are still
# writing when the interruption comes; FLAC keeps the files small.
export HOME="$WINEPREFIX.home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
/usr/lib/wine/wine64 "$renderer" -o out -j 2 --format flac --length 3600 a.wav b.wav &
renderer_pid=$!
writing=0
for _ in $(seq 1 600); do
    writing=$(find out -type f -size +100k | wc -l)
    if [ "$writing" -eq 2 ] || ! kill -0 "$renderer_pid" 2>/dev/null; then break; fi
    sleep 0.1
done
ls -A out
status=0
if [ "$writing" -eq 2 ]; then kill -INT "$renderer_pid"; fi
wait "$renderer_pid" || status=$?
/usr/lib/wine/wineserver64 -w

failures=0
if [ "$writing" -ne 2 ]; then echo "FAILED: the renders never got under way"; failures=1; fi
if [ "$status" -ne 58 ]; then echo "FAILED: exit status $status, not 58 (STATUS_CONTROL_C_EXIT)"; failures=1; fi
if [ -n "$(ls -A out)" ]; then echo "FAILED: left behind: $(ls -A out | tr '\n' ' ')"; failures=1; fi
exit $failures
