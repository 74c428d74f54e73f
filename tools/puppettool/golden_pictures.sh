#!/usr/bin/env bash
# Puppet goldens: puppets played on the demo floor by the game's 3D layer match their pictures in
# tests/puppet/golden/ (99 % of the pixels within 8 in every channel), each standing in room 5 of
# the floor (the camera's target moved there) over its round shadow:
# the skinned model "knight" a third of a second into ATTACK (its arm swinging the sword accessory
# shown on its hand, the locus trail the blade sweeps, its face picture); the eight-direction
# sprite turned a quarter (image 2, mirrored), and the same sprite beyond the fog's end (its
# silhouette covered by the fog colour, its edges gone, its shadow faded with the ground).
#   golden_pictures.sh WINE_RUN PUPPETTOOL REPO_ROOT DEMO_DIR OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead (tools/golden.sh).
set -euo pipefail
run=$1 tool=$2 root=$3 demo=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
golden=$root/tests/puppet/golden
mkdir -p "$golden"
shots=(
  "model_trail_accessory_face:M knight ATTACK --facing 0 --frames 20 --scale 1.5 --distance 40 --accessory 0 sword --look 70,0"
  "sprite_mirrored:S unit\\ch001 WALK --facing 90 --frames 20 --scale 10 --distance 40 --shadow 0.6 --look 70,0"
  "sprite_beyond_fog:S unit\\ch001 WALK --facing 0 --frames 20 --scale 60 --distance 700 --shadow 0.6 --look 70,0"
)
fail=0
pairs=()
for entry in "${shots[@]}"; do
  name=${entry%%:*}
  arguments=${entry#*:}
  # shellcheck disable=SC2086
  "$run" --xvfb "$tool" show $arguments --demo "$(win "$demo")" --shot "$(win "$out/$name.png")" \
    > /dev/null 2>&1 || { echo "$name: puppettool show failed"; fail=1; continue; }
  if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$out/$name.png" "$golden/$name.png"
  else
    pairs+=("$(win "$golden/$name.png")" "$(win "$out/$name.png")")
  fi
done
if [ "${UPDATE_GOLDEN:-0}" != 1 ] && [ ${#pairs[@]} -gt 0 ] && ! "$run" "$tool" compare "${pairs[@]}"; then
  echo "puppet pictures differ from their goldens (difference pictures: $out/*.diff.png)"; fail=1
fi
exit $fail
