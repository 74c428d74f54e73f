#!/usr/bin/env bash
# savetool: a save made from JSON prints back its caption, variables and replay; the version-5
# form reads the same; the scan finds slot files only; every damage the game refuses is refused
# with one line and exit 1, and the file is left as it was.
#   roundtrip_test.sh WINE_RUN SAVETOOL.exe TESTDATA_DIR WORK_DIR
set -u
run=$1; tool=$2; data=$3; work=$4
rm -rf "$work"; mkdir -p "$work/slots"
win() { local p=$1; echo "Z:${p//\//\\}"; }
fail() { echo "FAIL: $*"; exit 1; }
savetool() { "$run" "$tool" "$@"; }

savetool make "$(win "$data/slot.json")" "$(win "$work/slots/save001.dat")" || fail "make"
savetool make "$(win "$data/slot.json")" "$(win "$work/again.dat")" || fail "make again"
cmp "$work/slots/save001.dat" "$work/again.dat" || fail "the same JSON made different bytes"
savetool make "$(win "$data/slot.json")" "$(win "$work/slots/save102.dat")" --v5 || fail "make --v5"
for f in slots/save001.dat slots/save102.dat; do
  savetool print "$(win "$work/$f")" | tr -d '\r' > "$work/printed.json" || fail "print $f"
  python3 - "$work/printed.json" <<'PY' || fail "printed $f"
import json, sys
j = json.load(open(sys.argv[1]))
assert j["caption"] == "Crossroads \u00e9", j
assert j["label"] == "crossroads" and j["script"] == "trial", j
assert j["variables"] == {"Alpha": 7, "Big": "0x0102030405060708", "MusicNo": 1}, j
assert j["replay"] == {"count": 3, "choices": [[1, 0]]}, j
assert j["game_data_bytes"] > 0, j
PY
done
cp "$work/slots/save001.dat" "$work/slots/save200.dat"
savetool scan "$(win "$work/slots")" | tr -d '\r' > "$work/scan.json" || fail "scan"
python3 -c 'import json,sys; s=json.load(open(sys.argv[1])); assert [(e["slot"], e["kind"]) for e in s] == [(0, "normal"), (101, "auto")], s' "$work/scan.json" || fail "scan: $(cat "$work/scan.json")"

# Damaged copies: cut short, a flipped byte in the packing, an unpacked size far too large.
good="$work/slots/save001.dat"
head -c 11 "$good" > "$work/short.dat"
head -c 40 "$good" > "$work/cut.dat"
python3 - "$good" "$work" <<'PY'
import sys, struct
data = bytearray(open(sys.argv[1], "rb").read())
big = bytearray(data); big[4:8] = struct.pack("<I", 65 << 20)
open(sys.argv[2] + "/big.dat", "wb").write(big)
flip = bytearray(data); flip[20] ^= 0xFF
open(sys.argv[2] + "/flip.dat", "wb").write(flip)
PY
for f in short cut big flip; do
  before=$(md5sum < "$work/$f.dat")
  savetool print "$(win "$work/$f.dat")" > "$work/out.txt"; rc=$?
  out=$(tr -d '\r' < "$work/out.txt")
  [ $rc = 1 ] || fail "$f exited $rc: $out"
  case "$out" in refused:*) ;; *) fail "$f printed: $out" ;; esac
  [ "$(echo "$out" | wc -l)" = 1 ] || fail "$f printed more than one line"
  [ "$(md5sum < "$work/$f.dat")" = "$before" ] || fail "$f was changed"
done
# Thumbnails from a picture: 24-bit and paletted, the mosaic mark, another slot's record refused,
# and a pixel offset inside the record refused.
python3 - "$work/picture.png" <<'PY'
import struct, sys, zlib
w, h = 64, 36
rows = b"".join(b"\0" + b"".join(bytes((x * 4 % 256, y * 7 % 256, 128)) for x in range(w)) for y in range(h))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
savetool thumb make "$(win "$work/picture.png")" 4 "Crossroads" "$(win "$work/save005.bmp")" || fail "thumb make"
savetool thumb make "$(win "$work/picture.png")" 4 "Mosaic" "$(win "$work/paletted.bmp")" --mosaic --palette || fail "thumb make --palette"
savetool thumb print "$(win "$work/save005.bmp")" | tr -d '\r' > "$work/thumb.json" || fail "thumb print"
python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); assert (j["slot"], j["caption"], j["mosaic"], j["width"], j["height"], j["bits"]) == (4, "Crossroads", False, 64, 36, 24), j' "$work/thumb.json" || fail "thumb: $(cat "$work/thumb.json")"
savetool thumb print "$(win "$work/paletted.bmp")" 4 | tr -d '\r' > "$work/thumb8.json" || fail "thumb print 8-bit"
python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); assert (j["mosaic"], j["bits"]) == (True, 8), j' "$work/thumb8.json" || fail "thumb 8-bit: $(cat "$work/thumb8.json")"
out=$(savetool thumb print "$(win "$work/save005.bmp")" 7 | tr -d '\r'); rc=$?
case "$out" in refused:*) ;; *) fail "another slot's thumbnail printed: $out" ;; esac
python3 - "$work/save005.bmp" "$work/badoffset.bmp" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
data[10:14] = struct.pack("<I", 60)  # the pixels would start inside the record
open(sys.argv[2], "wb").write(data)
PY
out=$(savetool thumb print "$(win "$work/badoffset.bmp")" | tr -d '\r')
case "$out" in refused:*) ;; *) fail "a pixel offset inside the record printed: $out" ;; esac

# The fixture folder: a hundred player slots, three autosaves and the interrupt save, as the game
# scans them, with the odd thumbnails where they belong.
savetool fixtures "$(win "$work/fixtures")" > /dev/null || fail "fixtures"
savetool scan "$(win "$work/fixtures")" | tr -d '\r' > "$work/fixtures.json" || fail "scan fixtures"
python3 - "$work/fixtures.json" <<'PY' || fail "fixture scan: $(head -c 400 "$work/fixtures.json")"
import json, sys
s = json.load(open(sys.argv[1]))
kinds = [e["kind"] for e in s]
assert kinds.count("normal") == 100 and kinds.count("auto") == 3 and kinds.count("interrupt") == 1, kinds
assert s[0]["caption"] == "The crossroads (1)", s[0]
PY
for case in "006 5 height 240" "007 6 bits 8" "004 3 mosaic True" "005 4 mosaic False"; do
  set -- $case
  savetool thumb print "$(win "$work/fixtures/save$1.bmp")" "$2" | tr -d '\r' > "$work/fthumb.json" || fail "fixture thumbnail $1"
  python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); assert str(j[sys.argv[2]]) == sys.argv[3], j' \
    "$work/fthumb.json" "$3" "$4" || fail "fixture thumbnail $1: $(cat "$work/fthumb.json")"
done

echo "savetool round trip ok"
