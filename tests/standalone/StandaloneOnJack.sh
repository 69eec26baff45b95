#!/usr/bin/env bash
# StandaloneOnJack.sh APP WORK_DIR JACKD JACK_LSP XVFB_RUN
# Starts a private JACK server (dummy driver, no realtime), runs the standalone app with
# JACK chosen in its settings file under a temporary HOME, and waits until jack_lsp lists
# the app's stereo input and output ports. Everything started here is stopped on exit.
set -euo pipefail
app="$1" work="$2" jackd="$3" jack_lsp="$4" xvfb_run="$5"

rm -rf "$work" && mkdir -p "$work/home/.config"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export JACK_DEFAULT_SERVER="orvex-test-$$" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

# JUCE's standalone settings: the audio setup as the app saves it, with JACK's "system" client.
cat > "$HOME/.config/Orvex Plate.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

# Each program started here leads a process group of its own (xvfb-run's children
# included), stopped as a whole on exit.
groups=()
cleanup() { for pid in "${groups[@]}"; do kill -- "-$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

setsid "$jackd" --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
groups+=($!)
for _ in $(seq 50); do "$jack_lsp" > /dev/null 2>&1 && break; sleep 0.2; done
"$jack_lsp" > /dev/null 2>&1 || { echo "jackd did not start:"; cat "$work/jackd.log"; exit 1; }

setsid "$xvfb_run" -a -s "-screen 0 1280x800x24" "$app" > "$work/app.log" 2>&1 &
groups+=($!)

expected=("Orvex Plate:in_1" "Orvex Plate:in_2" "Orvex Plate:out_1" "Orvex Plate:out_2")
for _ in $(seq 150); do
    ports="$("$jack_lsp" 2>/dev/null || true)"
    missing=0
    for port in "${expected[@]}"; do grep -qxF "$port" <<< "$ports" || missing=1; done
    if [ "$missing" -eq 0 ]; then
        echo "JACK ports of the standalone app:"; grep -F "Orvex Plate:" <<< "$ports"
        exit 0
    fi
    sleep 0.2
done
echo "The standalone app's ports did not appear on JACK. Ports:"; echo "$ports"
echo "--- app log"; cat "$work/app.log"; echo "--- jackd log"; cat "$work/jackd.log"
exit 1
