#!/usr/bin/env bash
# Sets up, builds, makes the demo data and starts the game under Wine on this display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
# Only what the game needs: the program, the data tools and the demo data they make (the tests
# and benchmarks are tools/test.sh's). Each step says which one it is and how many are left.
export NINJA_STATUS=${NINJA_STATUS:-"play: build step %s of %t (%u left, %es) "}
"$root/tools/build.sh" x86_64 --target game
build=${MAROVEL_BUILD_ROOT:-$root/build}/x86_64
game="$build/game"
mkdir -p "$game"
cp "$build/app/marovel_4.exe" "$game/"
# The demo data's files, without the build's own files that share its folder.
if [ -d "$build/demo" ]; then
  (cd "$build/demo" && find . -name CMakeFiles -prune -o -type f ! -name '*.cmake' -print0 |
     xargs -0 -r cp --parents -t "$game")
fi
[ -n "${DISPLAY:-}" ] || { echo "play: no DISPLAY; run it from a desktop session (or: xvfb-run tools/play.sh)" >&2; exit 1; }
export WINEPREFIX=${WINEPREFIX:-$HOME/.local/share/marovel_4/wineprefix}
cd "$game"
MAROVEL_BUILD_DIR="$build" exec "$root/tools/wine-run.sh" --display "$game/marovel_4.exe" "$@"
