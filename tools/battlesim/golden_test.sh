#!/usr/bin/env bash
# battlesim goldens: every demo scenario prints the same text twice and matches its golden in
# tests/battle/golden/; a scenario with a unit on a wall exits 1 naming the invariant, and a
# malformed one exits 2. Every tests/battle/scenarios/commands_*.json runs its "lua" chunks with
# --commands and matches its golden the same way; a failing chunk exits 2 naming it.
#   golden_test.sh WINE_RUN BATTLESIM REPO_ROOT DEMO_DATA OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead.
set -euo pipefail
run=$1 tool=$2 root=$3 data=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
fail=0
source "$(dirname "${BASH_SOURCE[0]}")/../golden_run.sh"
# One probe of a scenario into a file (a failed run is named and tried once more).
probe() { golden_run "$(basename "$1" .json): battlesim" "$2" - "$run" "$tool" probe "${@:3}" --data "$(win "$data")" "$(win "$1")"; }
for scenario in "$root"/demo/battle/*.json; do
  name=$(basename "$scenario" .json)
  [ "$name" = btRange ] && continue
  probe "$scenario" "$out/$name.1.txt" || { fail=1; continue; }
  probe "$scenario" "$out/$name.2.txt" || { fail=1; continue; }
  cmp -s "$out/$name.1.txt" "$out/$name.2.txt" || { echo "$name: two runs differ"; fail=1; }
  golden_check "$name" "$out/$name.1.txt" "$root/tests/battle/golden/$name.txt" || fail=1
done

# The scripted probes: the view commands the battle's script functions queue.
found=0
for scenario in "$root"/tests/battle/scenarios/commands_*.json; do
  [ -e "$scenario" ] || continue
  found=1
  name=$(basename "$scenario" .json)
  probe "$scenario" "$out/$name.1.txt" --commands || { fail=1; continue; }
  probe "$scenario" "$out/$name.2.txt" --commands || { fail=1; continue; }
  cmp -s "$out/$name.1.txt" "$out/$name.2.txt" || { echo "$name: two runs differ"; fail=1; }
  golden_check "$name" "$out/$name.1.txt" "$root/tests/battle/golden/$name.txt" || fail=1
done
[ "$found" = 1 ] || { echo "no commands scenarios"; fail=1; }

# Every unit saved and restored with its controllers at clock 0 comes back with the same digest.
probe "$root/demo/battle/drawn_floor.json" "$out/roundtrip.txt" --roundtrip || fail=1
sed -n '/^== before save$/,/^== after load$/p' "$out/roundtrip.txt" | sed '1d;$d' > "$out/before.txt"
sed -n '/^== after load$/,/^invariant/p' "$out/roundtrip.txt" | sed '1d;$d' > "$out/after.txt"
[ -s "$out/before.txt" ] && cmp -s "$out/before.txt" "$out/after.txt" ||
  { echo "roundtrip: the digests differ after the load"; diff "$out/before.txt" "$out/after.txt"; fail=1; }

set +e
"$run" "$tool" probe --data "$(win "$data")" "$(win "$root/tests/battle/scenarios/unit_on_wall.json")" \
  | tr -d '\r' > "$out/wall.txt"
code=${PIPESTATUS[0]}
set -e
[ "$code" = 1 ] || { echo "unit on a wall: exit $code, expected 1"; fail=1; }
grep -q "^invariant broken: live units on walkable cells in the grid: " "$out/wall.txt" ||
  { echo "unit on a wall: the invariant is not named"; cat "$out/wall.txt"; fail=1; }

# Scenarios that are refused: exit 2, the message naming the place (a cell, a chunk, a patch).
refused() {
  local name=$1 scenario=$2 pattern=$3 code
  shift 3
  set +e
  "$run" "$tool" probe "$@" --data "$(win "$data")" "$(win "$root/tests/battle/scenarios/$scenario")" \
    > /dev/null 2> "$out/$name.txt"
  code=$?
  set -e
  [ "$code" = 2 ] || { echo "$name: exit $code, expected 2"; fail=1; }
  grep -q "$pattern" "$out/$name.txt" || { echo "$name: the place is not named"; cat "$out/$name.txt"; fail=1; }
}
refused bad_cell bad_cell.json 'units\[0\]\.cell'
refused bad_lua bad_lua.json 'lua\[1\]:1: .*_BTL_LookBoss' --commands
# A patch that would change a record's id.
refused bad_patch bad_patch.json 'patches\[1\]\.at\.2'
exit $fail
