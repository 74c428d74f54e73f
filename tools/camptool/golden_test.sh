#!/usr/bin/env bash
# camptool goldens over the demo data: every NAME.script.json of the golden folder is run against
# NAME.state.json (or the state of its first dash-separated part, or state.json), and every NAME.sort.json is sorted; each twice, both outputs
# the same and matching NAME.txt. UPDATE_GOLDEN=1 rewrites the goldens instead.
#   golden_test.sh WINE_RUN CAMPTOOL.exe GOLDEN_DIR DATA_DIR WORK_DIR
set -u
run=$1; tool=$2; golden=$3; data=$4; work=$5
rm -rf "$work"; mkdir -p "$work"
win() { local p=$1; echo "Z:${p//\//\\}"; }
status=0
source "$(dirname "${BASH_SOURCE[0]}")/../golden_run.sh"
check() { # name, camptool arguments...
  local name=$1; shift
  for pass in 1 2; do
    golden_run "FAIL: $name: camptool" "$work/$name.$pass.txt" "$work/$name.err" "$run" "$tool" "$@" \
      || { cat "$work/$name.err"; status=1; }
  done
  cmp -s "$work/$name.1.txt" "$work/$name.2.txt" || { echo "FAIL: $name prints differently twice"; status=1; }
  if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$work/$name.1.txt" "$golden/$name.txt"; echo "updated $name"
  elif ! diff -u "$golden/$name.txt" "$work/$name.1.txt"; then
    echo "FAIL: $name differs from its golden"; status=1
  fi
}
for script in "$golden"/*.script.json; do
  name=$(basename "$script" .script.json)
  # NAME.state.json, else the state of the name's first part (bag-paging: bag.state.json), else
  # state.json.
  state="$golden/$name.state.json"; [ -f "$state" ] || state="$golden/${name%%-*}.state.json"
  [ -f "$state" ] || state="$golden/state.json"
  check "$name" run --data "$(win "$data")" "$(win "$state")" "$(win "$script")"
done
for state in "$golden"/*.sort.json; do
  name=$(basename "$state" .json)
  check "$name" sort --data "$(win "$data")" "$(win "$state")"
done
[ $status = 0 ] && echo "camptool goldens ok"
exit $status
