#!/usr/bin/env bash
# Installs the offline renderer and renders a short demo through the plug-in.
set -euo pipefail
renderer="$ORVEX_BUILD/tools/render/orvex-plate-render"
$ORVEX_SUDO install -D -m 755 "$renderer" "$ORVEX_PREFIX/bin/orvex-plate-render"
echo "installed: $ORVEX_PREFIX/bin/orvex-plate-render"

demo_dir="$ORVEX_USER_HOME/Music/Orvex Plate demo"
mkdir -p "$demo_dir"
"$renderer" --demo "$demo_dir/demo-dry.wav"
"$renderer" "$demo_dir/demo-dry.wav" "$demo_dir/demo-plate.wav" --set Mix=35% --set "Pre Delay=20 ms"
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    chown -R "$SUDO_USER": "$demo_dir"
fi
echo "demo: $demo_dir/demo-plate.wav (dry: demo-dry.wav)"
