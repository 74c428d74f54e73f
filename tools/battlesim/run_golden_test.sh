#!/usr/bin/env bash
# battlesim run goldens: every tests/battle/scenarios/run_*.json writes the same turn log twice (the
# second time with the heap stirred before every decision, so that no result may depend on where
# objects lie) and matches tests/battle/golden/run_*.txt; a decision naming a missing unit exits 2
# naming it.
#   run_golden_test.sh WINE_RUN BATTLESIM REPO_ROOT DEMO_DATA OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead.
set -euo pipefail
run=$1 tool=$2 root=$3 data=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
fail=0
found=0
source "$(dirname "${BASH_SOURCE[0]}")/../golden_run.sh"
# One run of a scenario into a file; arguments after the two go to battlesim before the scenario.
sim() { golden_run "$(basename "$1" .json): battlesim" "$2" - "$run" "$tool" run --data "$(win "$data")" "${@:3}" "$(win "$1")"; }
for scenario in "$root"/tests/battle/scenarios/run_*.json; do
  [ -e "$scenario" ] || continue
  found=1
  name=$(basename "$scenario" .json)
  sim "$scenario" "$out/$name.1.txt" || { fail=1; continue; }
  sim "$scenario" "$out/$name.2.txt" --heap-noise 7919 || { fail=1; continue; }
  cmp -s "$out/$name.1.txt" "$out/$name.2.txt" ||
    { echo "$name: the run with the heap stirred differs"; diff "$out/$name.1.txt" "$out/$name.2.txt" | head -20; fail=1; }
  golden_check "$name" "$out/$name.1.txt" "$root/tests/battle/golden/$name.txt" || fail=1
done
[ "$found" = 1 ] || { echo "no run scenarios"; fail=1; }

# The presenting run: every decision's orders also play on a view without a window, over actors
# whose bodies only record; the log shows each action's anchor times, every command as it starts
# (frame, time, sequence, class, unit, its maker and the maker's arguments) with the HUD's lines
# frame by frame, and the HUD's panels once a list is played. present_march is the demo's march
# (demo/battle/march.json): the HUD set up, the party walking with diagonal and non-leader steps, an
# enemy seized, an item and an actor's model popping up, a companion falling, an enemy growing a
# level under the camera's look, its transformation, a companion dropping in and let go from a hug,
# an item's icon rising and another burning, and the player's level-up as the last enemy falls.
# present_hud sets the HUD up with the facade's HUD commands (valets, DP, caption, scope, darkness,
# miasma, pop-ups, loss) and writes its panels' widgets at chosen points. present_flights and
# present_scatter play what real actions send flying: thrown items, trap looks, items knocked off a
# struck unit and scattered bombs. present_absorb pops the HP the user drained as a number of its
# own, apart from the damage; present_burst fades the burst unit's actor out with its group.
# present_move and present_knockback show a dashing and a pushed unit placed on its new cell when
# the action's motion ends, the camera going there only for the player.
# present_drop shows what defeated enemies drop landing as on the game's view: the item's actor made
# where it lies, lifted at once, and falling onto its cell a tenth of a second after the discard.
# present_commander shows every enemy playing its death as the last commander falls,
# present_burn each burnt item's icon rising, and present_darkness the darkness and the time
# stop (the field-wide state from t3 on, let go once the stop has run out). present_self is a
# player casting a condition on itself: its own icons and auras set as the action starts.
# present_aura is an enemy whose own aura is 0.7 across: put to sleep by the player's skill, and
# once a condition it held runs out, the view is handed that size again each time, not a rounded
# one. present_arrival_aura is a call for reinforcements whose arrivals carry an aura of their own:
# their actors come onto the field with it at its size.
# Each entry: scenario, golden.
for entry in run_attacks:present_attacks run_motion_parts:present_motion_parts present_hud:present_hud \
  run_flights:present_flights run_scatter:present_scatter run_absorb:present_absorb \
  run_act_division:present_burst run_move:present_move run_knockback:present_knockback present_drop:present_drop \
  run_act_commander:present_commander run_burn:present_burn present_darkness:present_darkness \
  run_act_self:present_self present_aura:present_aura present_arrival_aura:present_arrival_aura; do
  scenario=${entry%%:*} name=${entry##*:}
  sim "$root/tests/battle/scenarios/$scenario.json" "$out/$name.txt" --present || { fail=1; continue; }
  golden_check "$name" "$out/$name.txt" "$root/tests/battle/golden/$name.txt" || fail=1
done
sim "$root/demo/battle/march.json" "$out/present_march.txt" --present || fail=1
[ -s "$out/present_march.txt" ] && golden_check present_march "$out/present_march.txt" \
  "$root/tests/battle/golden/present_march.txt" || fail=1

# A decision that names a unit the scenario lacks is a bad scenario: exit 2, the place named; so
# is a round whose planned move leaves the floor.
bad_scenario "bad decision" "$out/bad_decision.txt" 'decisions\[0\].apply.targets\[0\]: no unit "nobody"' \
  "$run" "$tool" run --data "$(win "$data")" "$(win "$root/tests/battle/scenarios/bad_decision.json")" || fail=1
# An order the simulator does not make, and the growth of a unit that is no enemy, are bad
# scenarios too.
bad_scenario "bad order" "$out/bad_order.txt" 'decisions\[1\].order.kind: unknown order "dance"' \
  "$run" "$tool" run --data "$(win "$data")" --present "$(win "$root/tests/battle/scenarios/bad_order.json")" || fail=1
bad_scenario "bad grow" "$out/bad_grow.txt" 'decisions\[0\].grow.unit: an enemy is expected' \
  "$run" "$tool" run --data "$(win "$data")" "$(win "$root/tests/battle/scenarios/bad_grow.json")" || fail=1
bad_scenario "bad plan" "$out/bad_plan.txt" 'decisions\[0\].round.move_plan.cell: off the floor' \
  "$run" "$tool" run --data "$(win "$data")" "$(win "$root/tests/battle/scenarios/bad_plan.json")" || fail=1
# A list that leaves the presenting view busy (a 30-second wait) breaks the run after 1200 frames:
# exit 1, named.
set +e
"$run" "$tool" run --data "$(win "$data")" --present "$(win "$root/tests/battle/scenarios/bad_hang.json")" \
  > "$out/bad_hang.txt" 2>&1
code=$?
set -e
[ "$code" = 1 ] || { echo "a busy view: exit $code, expected 1"; fail=1; }
grep -q "present not idle after 1200 frames" "$out/bad_hang.txt" &&
  grep -q "invariant broken: the view goes idle within 1200 frames of a list" "$out/bad_hang.txt" ||
  { echo "a busy view: not named"; tail -3 "$out/bad_hang.txt"; fail=1; }
# A view decision without a view is named and does nothing; an unknown view operation is a bad
# scenario (exit 2, the place named), with a view or without one.
for present in "" --present; do
  set +e
  "$run" "$tool" run --data "$(win "$data")" $present "$(win "$root/tests/battle/scenarios/bad_view.json")" \
    > "$out/bad_view.out" 2> "$out/bad_view.txt"
  code=$?
  set -e
  [ "$code" = 2 ] || { echo "bad view${present:+ $present}: exit $code, expected 2"; fail=1; }
  grep -q 'decisions\[1\].view.do: unknown view operation "dance"' "$out/bad_view.txt" ||
    { echo "bad view${present:+ $present}: the place is not named"; cat "$out/bad_view.txt"; fail=1; }
done
exit $fail
