#!/usr/bin/env bash
# The battle end to end: tests/e2e/battle.sh MODE OUT
# Starts the real game (the build's marovel_4.exe over its demo data) on a private X server from a
# fresh Wine prefix and an empty save folder, and lets the driver program (e2e_battle.exe) play
# "trial" into the ruins' battle. The driver sends the keys from inside the Wine session, reads the
# developer console's dumps from the game's log and checks them.
#   win     the weak enemy: walk, attack until it falls, leave by the exit; the victory page
#           ("basic" is the same)
#   lose    the strong enemy: wait until the player falls, answer the query; the defeat page
#           ("defeat" is the same)
#   escape  the escapable battle: the console's "esc" while the battle waits; a second battle in the
#           next hall, made before the first is released, finds the first one's resources kept;
#           "esc" again and the page of the way back
#   save    the weak enemy: Quick Save after the first attack, two turns, Quick Load; the restored
#           battle's dump matches the saved one but for the battle log, then it is won
#   placed  the searched hall: the warden as boss with the enemies and stops the floor places;
#           the first dump lists them, the boss's death time is above 0, the stage rank is asked
#           once; "esc" leaves
#   suspend the weak enemy: saving turned off by the console, the battle menu's Return to title,
#           Yes: the title; Load opens on the Suspend page, its card loaded: the battle as it was
#   item    the weak enemy's battle played with the bag: the battle menu's belongings, a healing
#           potion used on the player brought low by the console's "dying"
#   whole   the whole game (tests/app/window/test_whole_game.cpp, its own driver): the battle won,
#           the hub, a save, a new start that loads it, the staff roll
# OUT receives the dumps (dump-N.txt), the screenshots (N-name.bmp), the game's log (game.log)
# and the driver's report (driver.txt). The prefix is removed afterwards unless
# MAROVEL_E2E_KEEP_PREFIX is set.
set -u
if [ $# -ne 2 ]; then
  echo "usage: battle.sh MODE OUT" >&2
  exit 2
fi
mode=$1
case "$mode" in
  win|basic) mode=basic ;;
  lose|defeat) mode=defeat ;;
  escape|save|placed|suspend|item|whole) ;;
  *) echo "battle.sh: unknown mode \"$mode\" (win, lose, escape, save, placed, suspend, item, whole)" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build/x86_64}
driver="$build/tests/e2e_battle.exe"
[ "$mode" = whole ] && driver="$build/tests/test_whole_game.exe"
for f in "$driver" "$build/app/marovel_4.exe"; do
  [ -f "$f" ] || { echo "battle.sh: $f is not built" >&2; exit 2; }
done
mkdir -p "$2" || exit 2
out=$(cd "$2" && pwd)
rm -rf "$out/prefix" "$out/home"
find "$out" -maxdepth 1 -type f \( -name 'dump-*.txt' -o -name '*.bmp' -o -name '*.log' -o -name 'driver.txt' \) -delete

export WINEPREFIX="$out/prefix" MAROVEL_TEST_HOME="$out/home" MAROVEL_BUILD_DIR="$build" MAROVEL_SOURCE_DIR="$root"
export MAROVEL_E2E_MODE="$mode" MAROVEL_E2E_OUT="Z:${out//\//\\}"
# A played battle takes a few dozen commands: the driver's one case may run longer than a test
# case usually may.
export MAROVEL_TEST_CASE_LIMIT=${MAROVEL_TEST_CASE_LIMIT:-600}
"$root/tools/wine-run.sh" --xvfb "$driver" 2>&1 | tee "$out/driver.txt"
rc=${PIPESTATUS[0]}
if [ -z "${MAROVEL_E2E_KEEP_PREFIX:-}" ]; then
  rm -rf "$out/prefix" "$out/prefix.lock" "$out/prefix.display.lock"
fi
exit "$rc"
