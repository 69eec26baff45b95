#!/usr/bin/env bash
# Configures the project as a plain clone has it, with no pluginval sources: configure must
# succeed and the pluginval tests report themselves skipped, saying why.
# Usage: PlainCloneConfigure.sh <source folder> <scratch folder>
set -euo pipefail
source="$1" scratch="$2"
rm -rf "$scratch" && mkdir -p "$scratch/no-pluginval"
cmake -S "$source" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVEX_BUILD_TESTS=ON -DORVEX_PLUGINVAL_SOURCE_DIR="$scratch/no-pluginval" > "$scratch/configure.log"

cd "$scratch/build"
ctest -R '^pluginval' > "$scratch/ctest.log" || true
cat "$scratch/ctest.log"
fail() { echo "FAIL: $*"; exit 1; }
for name in pluginval_vst3 pluginval_lv2; do
    grep -Eq "$name \.+\*+Skipped" "$scratch/ctest.log" || fail "$name not reported skipped"
done
grep -q "pluginval skipped: its sources" Testing/Temporary/LastTest.log || fail "no reason given"
grep -q "ORVEX_PLUGINVAL_SOURCE_DIR" Testing/Temporary/LastTest.log || fail "the reason names no way out"
echo "plain clone: configured, pluginval skipped"
