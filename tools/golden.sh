#!/usr/bin/env bash
# Rewrites every golden picture of the project from the current build: the effect viewer's
# traces and frames, every other tools/*/golden_pictures.sh, and the window tests that hold
# pictures of their own (the title and staff roll, the effect test's walks, the whole game's
# title, save and load menus, the story scene's backlog, bar and skip, the won battle's operation
# guide and log history). Run it only for a
# change that means to change the pictures, look at them, and commit them with the reason.
#   tools/golden.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_ROOT:-$root/build}/x86_64
CI=${CI:-true} "$root/tools/build.sh" x86_64 -j4 --target fxview demo_data test_menus_title_goldens \
  test_scene_window test_whole_game test_scene_play e2e_battle
for script in "$root"/tools/*/golden_pictures.sh; do
  tool=$(basename "$(dirname "$script")")
  UPDATE_GOLDEN=1 MAROVEL_BUILD_DIR=$build bash "$script" "$root/tools/wine-run.sh" "$build/tools/$tool/$tool.exe" \
    "$root" "$build/demo" "$build/tools/$tool/golden"
done
(cd "$build" && UPDATE_GOLDEN=1 ctest -R 'test_menus_title_goldens|test_scene_window|e2e_whole_game|e2e_battle_scene|e2e_battle_win')
git -C "$root" status --short -- tests
