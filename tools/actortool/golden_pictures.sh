#!/usr/bin/env bash
# actortool picture goldens: the "shots" frames of the scripts below, drawn by the game's 3D layer
# on the demo floor, match tests/battle_view/actor/golden/pictures/ (99 % of the pixels within 8 in
# every channel): a run (the sprite mid-run, the model knight turned to face down), a toss (the
# sprite at the top of its throw), a hug (the sprite lifted and tilted by the knight), a step with
# a warp (the ghost left behind, the faded knight), the white flash fading in, at full white and
# fading out, the side-shows (footer gauges and numbers, a condition icon, the red aura, the
# thrown item mid-flight), and units drawn as shapes at screen points (the knight's model, full and
# half transparent, the sprite unit and its breathing camp picture).
#   golden_pictures.sh WINE_RUN ACTORTOOL REPO_ROOT DEMO_DIR OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead (tools/golden.sh).
set -euo pipefail
run=$1 tool=$2 root=$3 demo=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
source "$(dirname "${BASH_SOURCE[0]}")/../golden_run.sh"
golden=$root/tests/battle_view/actor/golden/pictures
mkdir -p "$golden"
fail=0
pairs=()
for name in run toss hug warp flash sideshow shapes; do
  script=$root/tests/battle_view/actor/scripts/$name.json
  mkdir -p "$out/$name"
  "$run" --xvfb "$tool" play "$(win "$script")" --demo "$(win "$demo")" --shot "$(win "$out/$name")" \
    > /dev/null 2>&1 || { echo "$name: actortool play failed"; fail=1; continue; }
  shopt -s nullglob
  shots=("$out/$name"/frame_*.png)
  shopt -u nullglob
  [ ${#shots[@]} -gt 0 ] || { echo "$name: no pictures"; fail=1; continue; }
  for shot in "${shots[@]}"; do
    golden_picture "$shot" "$golden" "${name}_$(basename "$shot")" "$out"
  done
done
golden_compare "actor pictures" "$run" "$tool" compare || fail=1
exit $fail
