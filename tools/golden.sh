#!/usr/bin/env bash
# Rewrites every golden picture of the project from the current build: the effect viewer's
# traces and frames, and every other tools/*/golden_pictures.sh. Run it only for a change that
# means to change the pictures, look at them, and commit them with the reason.
#   tools/golden.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_ROOT:-$root/build}/x86_64
CI=${CI:-true} "$root/tools/build.sh" x86_64 -j4 --target fxview demo_data
for script in "$root"/tools/*/golden_pictures.sh; do
  tool=$(basename "$(dirname "$script")")
  UPDATE_GOLDEN=1 MAROVEL_BUILD_DIR=$build bash "$script" "$root/tools/wine-run.sh" "$build/tools/$tool/$tool.exe" \
    "$root" "$build/demo" "$build/tools/$tool/golden"
done
git -C "$root" status --short -- tests
