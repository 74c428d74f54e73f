#!/usr/bin/env bash
# actortool goldens: every script of tests/battle_view/actor/scripts/ prints the same text twice and
# matches its golden in tests/battle_view/actor/golden/; a bad command line exits 2.
#   golden_test.sh WINE_RUN ACTORTOOL REPO_ROOT DEMO_DIR OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead.
set -euo pipefail
run=$1 tool=$2 root=$3 demo=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
golden=$root/tests/battle_view/actor/golden
mkdir -p "$golden"
fail=0
for script in "$root"/tests/battle_view/actor/scripts/*.json; do
  name=$(basename "$script" .json)
  "$run" "$tool" play "$(win "$script")" --demo "$(win "$demo")" --every 6 | tr -d '\r' > "$out/$name.1.txt"
  "$run" "$tool" play "$(win "$script")" --demo "$(win "$demo")" --every 6 | tr -d '\r' > "$out/$name.2.txt"
  cmp -s "$out/$name.1.txt" "$out/$name.2.txt" || { echo "$name: two runs differ"; fail=1; }
  if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$out/$name.1.txt" "$golden/$name.txt"
  elif ! diff -u "$golden/$name.txt" "$out/$name.1.txt"; then
    echo "$name: differs from its golden"; fail=1
  fi
done
set +e
"$run" "$tool" frobnicate > /dev/null 2>&1
code=$?
set -e
[ "$code" = 2 ] || { echo "bad command: exit $code, expected 2"; fail=1; }
exit $fail
