#!/usr/bin/env bash
# battlesim save goldens: every tests/battle/saves/save_*.json is saved after its script's turns
# (S1), restored and saved again (S2), and S2 restored and saved again (S3). S3 equals S2 byte for
# byte; the two restores print the same text, which matches tests/battle/golden/saves/NAME.txt;
# S2's battle equals S1's element by element once S1's serials are mapped to the restored ones
# (units and floor objects are restored in record order). statetool prints the battle's keys.
# S1 restored onto the game's view (--view) prints the same battle, saves the same bytes as S2, and
# its view (actors, camera, HUD) matches tests/battle/golden/saves/NAME_view.txt. A scenario's
# "restore_turns" lets each restore play that many waiting turns after it saved.
#   save_golden_test.sh WINE_RUN BATTLESIM STATETOOL REPO_ROOT DEMO_DATA OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead.
set -euo pipefail
run=$1 tool=$2 statetool=$3 root=$4 data=$5 out=$6
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
fail=0
found=0
source "$(dirname "${BASH_SOURCE[0]}")/../golden_run.sh"
sim() { golden_run "$1: battlesim" "$2" - "$run" "$tool" "${@:3}"; }
print_state() { golden_run "$1: statetool" "$2" - "$run" "$statetool" print "$(win "$3")"; }

# S2's battle against S1's with S1's serials mapped by record position (in the marker set's bytes
# too); prints the first difference.
same_battle() {
  python3 - "$1" "$2" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))["battle"]
b = json.load(open(sys.argv[2]))["battle"]
ids = {}
for key in ("units", "lowers"):
    if len(a.get(key, [])) != len(b.get(key, [])):
        sys.exit(f"{key}: {len(a.get(key, []))} records against {len(b.get(key, []))}")
    for x, y in zip(a.get(key, []), b.get(key, [])):
        ids[x["unit"]] = y["unit"]
def mapped(v):
    if isinstance(v, dict):
        return {k: mapped(w) for k, w in v.items()}
    if isinstance(v, list):
        return [mapped(w) for w in v]
    if isinstance(v, int) and not isinstance(v, bool):
        return ids.get(v, v)
    return v
m = mapped(a)
# The marker set is a blob of ids: each old id's little-endian word in it becomes the new one's.
def word(v):
    return (v & 0xFFFFFFFF).to_bytes(4, "little").hex()
if isinstance(m.get("marker"), dict) and "hex" in m["marker"]:
    import re
    words = {word(old): word(new) for old, new in ids.items()}
    text = re.sub("|".join(words) or "(?!)", lambda w: words[w.group(0)], a["marker"]["hex"])
    m["marker"] = dict(m["marker"], hex=text)
if m != b:
    for k in sorted(set(m) | set(b)):
        if m.get(k) != b.get(k):
            sys.exit(f'"{k}" differs: {json.dumps(m.get(k))[:300]} against {json.dumps(b.get(k))[:300]}')
PY
}

for scenario in "$root"/tests/battle/saves/save_*.json; do
  [ -e "$scenario" ] || continue
  found=1
  name=$(basename "$scenario" .json)
  turns=$(python3 -c 'import json,sys; print(max(1, len(json.load(open(sys.argv[1])).get("script", []))))' "$scenario")
  # "restore_turns": N waiting turns each restore plays once it has saved (what the battle does next).
  after=$(python3 -c 'import json,sys; print(int(json.load(open(sys.argv[1])).get("restore_turns", 0)))' "$scenario")
  more=()
  [ "$after" -gt 0 ] && more=(--turns "$after")
  sim "$name" "$out/$name.save.txt" save --data "$(win "$data")" "$(win "$scenario")" --turns "$turns" \
    "$(win "$out/$name.s1")" || { fail=1; continue; }
  sim "$name" "$out/$name.1.txt" restore --data "$(win "$data")" "${more[@]}" "$(win "$out/$name.s1")" --save "$(win "$out/$name.s2")" ||
    { fail=1; continue; }
  sim "$name" "$out/$name.2.txt" restore --data "$(win "$data")" "${more[@]}" "$(win "$out/$name.s2")" --save "$(win "$out/$name.s3")" ||
    { fail=1; continue; }
  cmp -s "$out/$name.s2" "$out/$name.s3" || { echo "$name: the save after the second restore differs"; fail=1; }
  cmp -s "$out/$name.1.txt" "$out/$name.2.txt" ||
    { echo "$name: the two restores print differently"; diff "$out/$name.1.txt" "$out/$name.2.txt" | head -20; fail=1; }
  golden_check "$name" "$out/$name.1.txt" "$root/tests/battle/golden/saves/$name.txt" || fail=1
  sim "$name" "$out/$name.v.txt" restore --data "$(win "$data")" --view "${more[@]}" "$(win "$out/$name.s1")" \
    --save "$(win "$out/$name.v2")" || { fail=1; continue; }
  # The battle's lines come first, the view's from its "view " line on.
  sed '/^view /,$d' "$out/$name.v.txt" > "$out/$name.v.battle.txt"
  sed -n '/^view /,$p' "$out/$name.v.txt" > "$out/$name.view.txt"
  cmp -s "$out/$name.1.txt" "$out/$name.v.battle.txt" ||
    { echo "$name: the restore onto the view restores another battle"; diff "$out/$name.1.txt" "$out/$name.v.battle.txt" | head -20; fail=1; }
  cmp -s "$out/$name.s2" "$out/$name.v2" || { echo "$name: the save after the restore onto the view differs"; fail=1; }
  golden_check "$name" "$out/$name.view.txt" "$root/tests/battle/golden/saves/${name}_view.txt" || fail=1
  print_state "$name" "$out/$name.s1.json" "$out/$name.s1" || { fail=1; continue; }
  print_state "$name" "$out/$name.s2.json" "$out/$name.s2" || { fail=1; continue; }
  same_battle "$out/$name.s1.json" "$out/$name.s2.json" || { echo "$name: S2 differs from S1"; fail=1; }
  for key in turn general radar result seeds reloc rlocate ritem rtrap rbomb racqs stratum marker units lowers; do
    grep -q "\"$key\":" "$out/$name.s1.json" || { echo "$name: statetool does not print \"$key\""; fail=1; }
  done
done
[ "$found" = 1 ] || { echo "no save scenarios"; fail=1; }
exit $fail
