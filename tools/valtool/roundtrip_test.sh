#!/usr/bin/env bash
# valtool round trip: JSON -> encoding -> printed text equals the expected text; the printed text
# is JSON again and encodes to the same bytes. Bad input gives an error and a non-zero exit.
#   roundtrip_test.sh WINE_RUN VALTOOL.exe TESTDATA_DIR WORK_DIR
set -u
run=$1; tool=$2; data=$3; work=$4
rm -rf "$work"; mkdir -p "$work"
win() { local p=$1; echo "Z:${p//\//\\}"; }
fail() { echo "FAIL: $*"; exit 1; }
valtool() { "$run" "$tool" "$@"; }

for mode in plain pool; do
  opt=(); [ $mode = pool ] && opt=(--pool)
  valtool encode "${opt[@]}" "$(win "$data/sample.json")" "$(win "$work/$mode.bin")" || fail "encode ($mode)"
  valtool print "$(win "$work/$mode.bin")" > "$work/$mode.txt" || fail "print ($mode)"
  diff <(tr -d '\r' < "$work/$mode.txt") "$data/sample.txt" || fail "printed text ($mode)"
  valtool encode "${opt[@]}" "$(win "$work/$mode.txt")" "$(win "$work/$mode.again.bin")" || fail "re-encode ($mode)"
  cmp "$work/$mode.bin" "$work/$mode.again.bin" || fail "re-encoded bytes differ ($mode)"
done
[ "$(head -c1 "$work/pool.bin" | od -An -tx1 | tr -d ' ')" = 00 ] || fail "pooled file does not start with its pool"
[ "$(head -c1 "$work/plain.bin" | od -An -tx1 | tr -d ' ')" = 08 ] || fail "plain file does not start with its array"

# Deep nesting: 100000 levels encode and print without exhausting the stack.
depth=100000
{ head -c $depth /dev/zero | tr '\0' '['; printf 7; head -c $depth /dev/zero | tr '\0' ']'; } > "$work/deep.json"
valtool encode "$(win "$work/deep.json")" "$(win "$work/deep.bin")" || fail "encode deep nesting"
valtool print "$(win "$work/deep.bin")" > "$work/deep.txt" || fail "print deep nesting"
cmp <(tr -d '\r\n' < "$work/deep.txt") "$work/deep.json" || fail "deep nesting prints differently"

expect_error() {  # expected exit code, expected text in stderr, arguments...
  local code=$1 text=$2; shift 2
  valtool "$@" > "$work/out.txt" 2> "$work/err.txt"
  local rc=$?
  # A wrong status says what the run wrote on its error stream: the tool's own words, or Wine's
  # and tools/wine-run.sh's when the program never ran.
  [ $rc = "$code" ] || fail "valtool $* exited $rc, expected $code; its error stream: $(tr -d '\r' < "$work/err.txt")"
  grep -q "$text" "$work/err.txt" || fail "valtool $*: no '$text' in: $(cat "$work/err.txt")"
}
expect_error 1 "not valid JSON" encode "$(win "$data/bad.json")" "$(win "$work/bad.bin")"
[ -e "$work/bad.bin" ] && fail "a failed encode wrote its output"
printf '"just a string"' > "$work/string.json"
expect_error 1 "top-level value must be an array or an object" encode "$(win "$work/string.json")" "$(win "$work/s.bin")"
expect_error 1 "cannot read" encode "$(win "$work/missing.json")" "$(win "$work/m.bin")"
expect_error 1 "not an encoded value" print "$(win "$data/scalar.bin")"
expect_error 1 "cannot read" print "$(win "$work/missing.bin")"
expect_error 2 "usage" frobnicate
expect_error 2 "usage" encode only_one_argument
echo "valtool round trip: ok"
