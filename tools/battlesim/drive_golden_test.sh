#!/usr/bin/env bash
# battlesim drive goldens: every tests/battle/scenarios/drive_*.json fed frame by frame to the
# battle's main object prints the same text twice (the second time with the heap stirred before
# every frame, so that no result may depend on where objects lie) and matches
# tests/battle/golden/drive_*.txt.
#   drive_golden_test.sh WINE_RUN BATTLESIM REPO_ROOT DEMO_DATA OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead.
set -euo pipefail
run=$1 tool=$2 root=$3 data=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
fail=0
found=0
source "$(dirname "${BASH_SOURCE[0]}")/../golden_run.sh"
# One run of a scenario into a file; arguments after the two go to battlesim before the scenario.
sim() { golden_run "$(basename "$1" .json): battlesim" "$2" - "$run" "$tool" drive --data "$(win "$data")" "${@:3}" "$(win "$1")"; }
for scenario in "$root"/tests/battle/scenarios/drive_*.json; do
  [ -e "$scenario" ] || continue
  found=1
  name=$(basename "$scenario" .json)
  sim "$scenario" "$out/$name.1.txt" || { fail=1; continue; }
  sim "$scenario" "$out/$name.2.txt" --heap-noise 7919 || { fail=1; continue; }
  cmp -s "$out/$name.1.txt" "$out/$name.2.txt" ||
    { echo "$name: the run with the heap stirred differs"; diff "$out/$name.1.txt" "$out/$name.2.txt" | head -20; fail=1; }
  golden_check "$name" "$out/$name.1.txt" "$root/tests/battle/golden/$name.txt" || fail=1
done
[ "$found" = 1 ] || { echo "no drive scenarios"; fail=1; }

# A step onto a kind-4 trap draws from the bomb stream and leaves the trap-laying stream alone:
# the player's walk over the trap and the same walk with no trap on the floor hold the same
# trap-laying generator at every point the drives print it. run_trap_kind4_generator keeps both
# drives' generator lines side by side.
with=$out/drive_trap_kind4_generator.1.txt without=$out/drive_trap_kind4_without.1.txt
if [ -f "$with" ] && [ -f "$without" ]; then
  { echo "with the step onto the kind-4 trap:"; grep ' generators ' "$with"
    echo "the same walk without the trap:"; grep ' generators ' "$without"; } > "$out/run_trap_kind4_generator.txt"
  rtrap() { grep -o ' generators rtrap 0x[0-9A-F]*' "$1"; }
  if ! cmp -s <(rtrap "$with") <(rtrap "$without"); then
    echo "run_trap_kind4_generator: the step onto the kind-4 trap moved the trap-laying generator"
    diff <(rtrap "$with") <(rtrap "$without") | head -10
    fail=1
  fi
  golden_check run_trap_kind4_generator "$out/run_trap_kind4_generator.txt" \
    "$root/tests/battle/golden/run_trap_kind4_generator.txt" || fail=1
else
  echo "run_trap_kind4_generator: a drive of the kind-4 trap did not run"
  fail=1
fi
exit $fail
