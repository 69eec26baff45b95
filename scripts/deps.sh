#!/usr/bin/env bash
# Installs the missing Debian packages of the given lists (files in scripts/, one package a
# line); with no argument, those of apt-packages.txt, what the product needs.
# Usage: scripts/deps.sh [apt-packages.txt] [apt-packages-tests.txt]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=(apt-packages.txt)

wanted=()
for list in "${lists[@]}"; do
    mapfile -t -O ${#wanted[@]} wanted < <(grep -v '^\s*#' "$here/$list" | sed 's/\s*$//' | grep -v '^$')
done
missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all ${#wanted[@]} packages present"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
