#!/usr/bin/env bash
# The battle end to end: tests/e2e/battle.sh MODE OUT
# Starts the real game (the build's marovel_4.exe over its demo data) on a private X server from a
# fresh Wine prefix and an empty save folder, and lets the driver program (e2e_battle.exe) play
# "trial" into the ruins' battle. The driver sends the keys from inside the Wine session, reads the
# developer console's dumps from the game's log and checks them.
#   win     the weak enemy, from the game's test start: walk, attack until it falls, leave by the
#           exit; the victory page ("basic" is the same); the first picture shows the player's
#           round shadow under him; as the battle first waits F2 shows the operation guide (golden
#           picture) and F2 closes it; at the first wait with battle log lines a wheel notch shows
#           their history (golden picture) and cancel closes it; after the kill's level-up the
#           player's panel shows the new maximum (golden picture of its digits) and the bar's share
#           of it; every unit's HP between dumps follows the battle log's numbers
#   lose    the strong enemy: wait until the player falls, answer the query; the defeat page
#           ("defeat" is the same)
#   escape  the escapable battle: the console's "esc" while the battle waits; a second battle in the
#           next hall, made before the first is released, finds the first one's resources kept and
#           shows the player's round shadow under him, as the first did; "esc" again and the page
#           of the way back
#   save    the weak enemy in the rubble: the lens at the player's feet picked up through the
#           underfoot menu; the first attack; the bag's first entry with its target rows hovered
#           (golden pictures), then used; the lens put down again through the battle menu, then at
#           once Quick Save, two turns, Quick Load; the restored battle's dump matches the saved one
#           but for the battle log, the lens on the floor and out of the bag; it takes an attack
#   menu_save the weak enemy: as the battle first waits, the battle menu's Save opens the save
#           menu; Return on its first (empty) card writes slot 0 and its thumbnail; the battle then
#           waits for the same command
#   suspend the weak enemy: saving turned off by the console, the battle menu's Return to title,
#           Yes: the title; Load opens on the Suspend page with its card (golden picture), the card
#           loaded: the battle as it was, its HUD the HUD it had before the suspend
#   placed  the searched hall: the warden as boss with the enemies and stops the floor places;
#           the first dump lists them, the boss's death time is above 0; the player walks to the
#           nearest placed enemy and defeats it: the battle asks the trial for its word, the word's
#           notice runs its light; the stage rank is asked once; "esc" leaves, and the page after
#           logs the word's text id ("BtlArg0")
#   marathon the weak enemy ten times in one program: a quick save as the battle first waits, the
#           battle won, the save loaded again; after each battle the game's resource figures
#           (private bytes, the heaps' bytes and blocks in use with the run-time heap's apart,
#           handles, live textures, live effects) are logged, and the tenth battle's may not
#           exceed the second's by more than 5 % of the private bytes, or by any handle or texture
#   item    the weak enemy's battle played with the bag, from the game's test start: the battle
#           menu's belongings (the list's picture against its golden), a healing potion used on the
#           player brought low by the console's "dying", the herb by the first shortcut key through
#           the shortcuts menu, the second potion; the binding blade put on, the third potion thrown
#           at the enemy beside the player, the blade's Unequip and Put down refused with their
#           notices (pictures), the appraising charm put on: the unknown sword's line in the dump
#           turns into "Iron sword"; no healing item left after the battle
#   effects the weak enemy struck once with the game's effects question: paused on the blow's
#           effect, the damage number's picture differs from the same frame with the effect
#           passes hidden; no effect is live after the blow, and neither the walk nor the blow
#           loaded an effect texture or model from its file (the battle made them as it was
#           made); "esc" leaves
#   difficulty the nightmare row: the scenario sets "Difficulty" 2 before the battle is made; the
#           dump names record 2 and its drop tables are the nightmare's; "esc" leaves
#   second_new_game a first start (a program of its own) into the weak enemy's battle, its MP, bag
#           and belongings list kept; then New Game, the window menu's Return to Title on the first
#           page, Yes, New Game again and the same battle: its MP, its bag's entries and its
#           belongings list (the caption with the bag's count and size) are the first start's
#   whole   the whole game (tests/app/window/test_whole_game.cpp, its own driver): the battle won,
#           the hub, a save, a new start that loads it, the staff roll
#   scene   the story scene (tests/app/window/test_scene_play.cpp, its own driver): the backlog by
#           wheel, keys and scroll bar, the message window's bar, a return to title from the dusk
# win, effects and marathon print the game's frame times of each battle they leave (its log's
# "Battle frame times" line: the median, 99th percentile and longest frame after its first second).
# MAROVEL_GAME_EXE and MAROVEL_GAME_DATA play another program over another data folder (the package:
# build/package/marovel_4/marovel_4.exe over that folder); the build's program over its demo data
# by default. The driver stays the build's.
# OUT receives the dumps (dump-N.txt), the screenshots (N-name.bmp), the game's log (game.log)
# and the driver's report (driver.txt). Everything a run writes stays in OUT (the Wine prefix, the
# home with the save folder, the scratch copy of the game), so runs with other OUT folders may go
# at the same time. The game's sound goes to a sink that keeps nothing. The prefix and the scratch
# copy are removed afterwards unless MAROVEL_E2E_KEEP_PREFIX is set.
set -u
if [ $# -ne 2 ]; then
  echo "usage: battle.sh MODE OUT" >&2
  exit 2
fi
mode=$1
case "$mode" in
  win|basic) mode=basic ;;
  lose|defeat) mode=defeat ;;
  escape|save|menu_save|placed|suspend|marathon|item|effects|difficulty|second_new_game|whole|scene) ;;
  *) echo "battle.sh: unknown mode \"$mode\" (win, lose, escape, save, menu_save, placed, suspend, marathon, item, effects, difficulty, second_new_game, whole, scene)" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build/x86_64}
driver="$build/tests/e2e_battle.exe"
[ "$mode" = whole ] && driver="$build/tests/test_whole_game.exe"
[ "$mode" = scene ] && driver="$build/tests/test_scene_play.exe"
game=${MAROVEL_GAME_EXE:-$build/app/marovel_4.exe}
for f in "$driver" "$game"; do
  [ -f "$f" ] || { echo "battle.sh: $f is not built" >&2; exit 2; }
done
if [ -n "${MAROVEL_GAME_DATA:-}" ]; then
  [ -d "$MAROVEL_GAME_DATA" ] || { echo "battle.sh: no data folder $MAROVEL_GAME_DATA" >&2; exit 2; }
  export MAROVEL_GAME_DATA=$(cd "$MAROVEL_GAME_DATA" && pwd)
fi
export MAROVEL_GAME_EXE=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
# The PE header's machine field: the log says which program played.
pe=$(od -An -tu4 -j60 -N4 "$MAROVEL_GAME_EXE" | tr -d ' ')
case $(od -An -tx2 -j$((pe + 4)) -N2 "$MAROVEL_GAME_EXE" | tr -d ' ') in
  014c) bits="32-bit (i386)"; "$root/tools/wine32-check.sh" || exit $? ;; 8664) bits="64-bit (x86-64)" ;; *) bits="of an unknown machine" ;;
esac
mkdir -p "$2" || exit 2
out=$(cd "$2" && pwd)
rm -rf "$out/prefix" "$out/home" "$out/scratch"
# A played battle's sound would fill a file of hundreds of megabytes in a long run: nothing keeps it.
mkdir -p "$out/home"
echo 'pcm.!default { type file slave.pcm "nullpcm" file "/dev/null" format "raw" } pcm.nullpcm { type null }' > "$out/home/.asoundrc"
find "$out" -maxdepth 1 -type f \( -name 'dump-*.txt' -o -name '*.bmp' -o -name '*.log' -o -name 'driver.txt' \) -delete

export WINEPREFIX="$out/prefix" MAROVEL_TEST_HOME="$out/home" MAROVEL_BUILD_DIR="$build" MAROVEL_SOURCE_DIR="$root"
export MAROVEL_TEST_SCRATCH="$out/scratch"
export MAROVEL_E2E_MODE="$mode" MAROVEL_E2E_OUT="Z:${out//\//\\}"
# The build's program plays with the Other page's glare off, as a player may set it: on the
# software renderer these runs draw with, the field's glare is nine screen-sized passes a frame and
# holds a battle to a few frames a second, its clock behind the real one (the battle simulator's
# drawn goldens hold the glare). The package's program keeps the player's defaults.
if [ -z "${MAROVEL_GAME_DATA:-}" ]; then export MAROVEL_E2E_GLARE=${MAROVEL_E2E_GLARE:-0}; fi
# And with the Other page's texture filters at "Linear": the software renderer's anisotropic
# filtering (the best filter it offers, the game's default) walks every texel of a pixel's footprint
# box, and a stress run's battle 32 stood for minutes in one frame there, the game answering
# nothing (tests/app/window/game_start.h, played_game_settings).
if [ -z "${MAROVEL_GAME_DATA:-}" ]; then export MAROVEL_E2E_TEXTURE_FILTER=${MAROVEL_E2E_TEXTURE_FILTER:-1}; fi
# A played battle takes a few dozen commands: the driver's one case may run longer than a test
# case usually may. The limit stops a game that hangs, not a slow one: on a loaded two-core
# machine the game draws two frames a second, and a battle with a save or the bag's twenty
# commands has taken more than ten minutes there (the ctest limit is 1500 s).
limit=1200
# Ten battles in a row.
[ "$mode" = marathon ] && limit=2200
export MAROVEL_TEST_CASE_LIMIT=${MAROVEL_TEST_CASE_LIMIT:-$limit}
# The story scene's bar sits at the bottom of the picture: a screen taller than the picture keeps
# the whole window, its caption included, within the pointer's reach.
[ "$mode" = scene ] && export MAROVEL_XVFB_SCREEN=1280x800x24
echo "battle.sh: $mode plays $MAROVEL_GAME_EXE, $bits, over ${MAROVEL_GAME_DATA:-the build data}" | tee "$out/driver.txt"
"$root/tools/wine-run.sh" --xvfb "$driver" 2>&1 | tee -a "$out/driver.txt"
rc=${PIPESTATUS[0]}
if [ -z "${MAROVEL_E2E_KEEP_PREFIX:-}" ]; then
  rm -rf "$out/prefix" "$out/prefix.lock" "$out/prefix.display.lock" "$out/scratch"
fi
exit "$rc"
