#!/usr/bin/env bash
# The Windows app under Wine on a virtual display: it starts, opens its window, and a
# snapshot of the screen is written to SNAPSHOT.png for a person to look at (the text is
# drawn by GDI there). No audio device exists under Xvfb, so the app never runs audio.
# Usage: standalone-snapshot.sh APP.exe SNAPSHOT.png  (inside xvfb-run, WINEPREFIX set)
set -euo pipefail
app=$1 snapshot=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -f "$app" ]; then
    echo "skipped: no Windows build (scripts/test.sh --windows makes one): $app"
    exit 77
fi
rm -f "$snapshot"
"$here/wine-run.sh" --new-prefix > "$snapshot.log" 2>&1
"$here/wine-run.sh" "$app" >> "$snapshot.log" 2>&1 &
app_pid=$!

# Waits for the window (the plug-in's title) for as long as a loaded machine may need,
# then lets it paint.
found=0
for _ in $(seq 1 240); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Orvex Plate"'; then found=1; break; fi
    if ! kill -0 "$app_pid" 2>/dev/null; then break; fi
    sleep 0.5
done
if [ "$found" = 1 ]; then
    sleep 3
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$snapshot"
fi
xwininfo -root -tree | grep -i 'orvex' || true
WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver64 -k || true
wait "$app_pid" || true
if [ "$found" != 1 ]; then
    echo "FAILED: the app opened no window"; cat "$snapshot.log"
    exit 1
fi
echo "snapshot: $snapshot"
