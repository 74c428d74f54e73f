#!/usr/bin/env bash
# Floor goldens: a fixed btRoom key and seed dressed with the demo field and drawn by the game's 3D
# layer (with a round shadow on the corridor in front of the camera target and the debug overlay's
# camera lines) match their pictures in
# tests/battle/golden/ (99 % of the pixels within 8 in every channel): as the game draws it, with
# shaders switched off, and on a depth buffer without stencil.
#   golden_pictures.sh WINE_RUN FLOORTOOL REPO_ROOT DEMO_DATA OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead (tools/golden.sh).
set -euo pipefail
run=$1 tool=$2 root=$3 data=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
golden=$root/tests/battle/golden
mkdir -p "$golden"
table=$(win "$data/data/btRoom.dat")
shots=(
  "floor_5:"
  "floor_5_noshader:--shaders 0"
  "floor_5_nostencil:--no-stencil"
)
fail=0
pairs=()
for entry in "${shots[@]}"; do
  name=${entry%%:*}
  options=${entry#*:}
  # shellcheck disable=SC2086
  "$run" --xvfb "$tool" view "$table" 5 1,2,3,4 --field 'demo\field' --shadow-at 0,-10 --shot "$(win "$out/$name.png")" $options \
    > "$out/$name.log" 2>&1 || { echo "$name: floortool view failed:"; tail -20 "$out/$name.log"; fail=1; continue; }
  if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$out/$name.png" "$golden/$name.png"
  else
    pairs+=("$(win "$golden/$name.png")" "$(win "$out/$name.png")")
  fi
done
if [ "${UPDATE_GOLDEN:-0}" != 1 ] && [ ${#pairs[@]} -gt 0 ] && ! "$run" "$tool" compare "${pairs[@]}"; then
  echo "floor pictures differ from their goldens (difference pictures: $out/*.diff.png)"; fail=1
fi
exit $fail
