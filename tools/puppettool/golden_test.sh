#!/usr/bin/env bash
# puppettool goldens: "dump" of the demo "btPuppet" prints the same text twice and matches
# tests/puppet/golden/dump.txt; one entry alone prints its part of it; a bad command line exits 2.
#   golden_test.sh WINE_RUN PUPPETTOOL REPO_ROOT DEMO_DATA OUT_DIR
# With UPDATE_GOLDEN=1 the golden is rewritten from this run instead.
set -euo pipefail
run=$1 tool=$2 root=$3 data=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
fail=0
"$run" "$tool" dump --data "$(win "$data")" | tr -d '\r' > "$out/dump.1.txt"
"$run" "$tool" dump --data "$(win "$data")" | tr -d '\r' > "$out/dump.2.txt"
cmp -s "$out/dump.1.txt" "$out/dump.2.txt" || { echo "two runs differ"; fail=1; }
golden="$root/tests/puppet/golden/dump.txt"
if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
  cp "$out/dump.1.txt" "$golden"
elif ! diff -u "$golden" "$out/dump.1.txt"; then
  echo "dump differs from its golden"; fail=1
fi
"$run" "$tool" dump --data "$(win "$data")" S "UNIT\\CH001" | tr -d '\r' > "$out/one.txt"
grep -q "^S UNIT.CH001" "$out/one.txt" || { echo "one entry: not printed"; cat "$out/one.txt"; fail=1; }
if grep -q "^M " "$out/one.txt"; then echo "one entry: printed others"; fail=1; fi
set +e
"$run" "$tool" frobnicate > /dev/null 2>&1
code=$?
set -e
[ "$code" = 2 ] || { echo "bad command: exit $code, expected 2"; fail=1; }
exit $fail
