#!/usr/bin/env bash
# statetool round trip: the demo JSON makes a chunk that prints back as the same JSON; a chunk
# made again from the printed JSON has the same bytes; a damaged chunk is refused with exit 1.
#   roundtrip_test.sh WINE_RUN STATETOOL.exe TESTDATA_DIR WORK_DIR
set -u
run=$1; tool=$2; data=$3; work=$4
rm -rf "$work"; mkdir -p "$work"
win() { local p=$1; echo "Z:${p//\//\\}"; }
fail() { echo "FAIL: $*"; exit 1; }
statetool() { "$run" "$tool" "$@"; }
same_json() { python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1])) == json.load(open(sys.argv[2])) else 1)' "$1" "$2"; }

statetool make "$(win "$data/demo_state.json")" "$(win "$work/demo.chunk")" || fail "make"
statetool print "$(win "$work/demo.chunk")" | tr -d '\r' > "$work/printed.json" || fail "print"
same_json "$data/demo_state.json" "$work/printed.json" || { diff <(python3 -m json.tool "$data/demo_state.json") <(python3 -m json.tool "$work/printed.json"); fail "printed JSON differs"; }
statetool make "$(win "$work/printed.json")" "$(win "$work/again.chunk")" || fail "make again"
cmp "$work/demo.chunk" "$work/again.chunk" || fail "the chunk made again differs"

head -c 7 "$work/demo.chunk" > "$work/cut.chunk"
statetool print "$(win "$work/cut.chunk")" > "$work/cut.txt"; rc=$?
out=$(tr -d '\r' < "$work/cut.txt")
[ $rc = 1 ] || fail "a cut chunk exited $rc"
case "$out" in refused:*) ;; *) fail "a cut chunk printed: $out" ;; esac
printf '\x08\x14\x01\x80' > "$work/array.chunk"
statetool print "$(win "$work/array.chunk")" > /dev/null; [ $? = 1 ] || fail "an array chunk was accepted"
echo "statetool round trip ok"
