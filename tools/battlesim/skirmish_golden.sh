#!/usr/bin/env bash
# The demo battle's goldens: demo/battle/skirmish.json, the party against a room of enemies.
# - Its presenting runs (battlesim run --present), of its decisions and of three real turns of its
#   script, match tests/battle/golden/present_skirmish*.txt: each action's anchor times and the
#   view's commands frame by frame. skirmish_moments.json beside it plays the moments of an action
#   on the same room: a miss with its mark and voice, and the player falling; skirmish_group.json
#   two wisp twins that turn to strike the player in one round, the second action starting in
#   the first one's segment; skirmish_warp.json a companion that answers the player's planned
#   move by striking from the cell the player is about to take (its actor warps there and back).
# - Drawn under Xvfb (battlesim play) through the real actors, effects and HUD, chosen parts of its
#   frames match tests/battle/play/golden/skirmish_*.png by the tools' one picture rule: the first
#   hit (the camera shaking from its seeded state), the finish of the killing attack and a
#   knock-back landed with its pile-up against the wall, an effect shot from the leap still in
#   flight; and, in the three turns, a unit thrown mid-arc and the last turn's shaken hit.
#   skirmish_golden.sh WINE_RUN BATTLESIM REPO_ROOT DEMO_DIR OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead (tools/golden.sh).
set -euo pipefail
# The last line battlesim writes when a run succeeds: a window run that Wine's exit timer ends
# after it counts as passed (tools/wine-run.sh).
export MAROVEL_WINE_LAST_LINE="invariants hold"
run=$1 tool=$2 root=$3 data=$4/data out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
source "$(dirname "${BASH_SOURCE[0]}")/../golden_run.sh"
scenario=$root/demo/battle/skirmish.json
fail=0

# Each entry: golden name, scenario, then the run's arguments before the scenario.
for entry in "present_skirmish skirmish" "present_skirmish_turns skirmish --turns 3" \
  "present_skirmish_moments skirmish_moments" "present_skirmish_group skirmish_group" \
  "present_skirmish_warp skirmish_warp"; do
  read -r name file args <<< "$entry"
  # shellcheck disable=SC2086
  golden_run "$name: battlesim" "$out/$name.txt" - "$run" "$tool" run --data "$(win "$data")" --present $args \
    "$(win "$root/demo/battle/$file.json")" || { fail=1; continue; }
  golden_check "$name" "$out/$name.txt" "$root/tests/battle/golden/$name.txt" || fail=1
done

# Flights with a bad value are a bad scenario: exit 2, the place named.
bad_scenario "bad flights" "$out/bad_flights.txt" \
  'decisions\[0\].act.flights.projectile\[0\].target: a cell \[x, y\] is expected' \
  "$run" "$tool" run --data "$(win "$data")" "$(win "$root/tests/battle/scenarios/bad_flights.json")" || fail=1
# So are listed sub-orders: a log line's timing point lies from 0 to 8.
bad_scenario "bad suborders" "$out/bad_suborders.txt" \
  'decisions\[0\].act.suborders\[1\].point: a timing point from 0 to 8 is expected' \
  "$run" "$tool" run --data "$(win "$data")" "$(win "$root/tests/battle/scenarios/bad_suborders.json")" || fail=1

golden=$root/tests/battle/play/golden
mkdir -p "$golden"
pairs=()
# Each entry: picture prefix, turns (0: the decisions), then the frames as battlesim play takes them.
entries=(
  "skirmish 0 40:520:200:360:240,84:520:200:360:240,92:520:280:240:220,350:600:0:280:320"
  "skirmish_turns 3 126:560:100:320:320,258:520:200:360:240"
)
for entry in "${entries[@]}"; do
  read -r name turns frames <<< "$entry"
  mkdir -p "$out/$name"
  turn_args=()
  [ "$turns" = 0 ] || turn_args=(--turns "$turns")
  if ! "$run" --xvfb "$tool" play --data "$(win "$data")" "${turn_args[@]}" --frames "$frames" \
    --out "$(win "$out/$name")" "$(win "$scenario")" > "$out/$name.log" 2>&1; then
    echo "$name: battlesim play failed"; tail -5 "$out/$name.log"; fail=1; continue
  fi
  for spec in ${frames//,/ }; do
    golden_picture "$out/$name/$(printf 'frame_%04d.png' "${spec%%:*}")" "$golden" \
      "$(printf '%s_%04d.png' "$name" "${spec%%:*}")" "$out"
  done
done
golden_compare "skirmish frames" "$run" "$tool" compare || fail=1
exit $fail
