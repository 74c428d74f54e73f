#!/usr/bin/env bash
# fldtool round trip: a JSON table builds, checks clean with the game's loader, and a damaged
# copy is reported with the loader's own log line.
#   check_test.sh WINE_RUN FLDTOOL OUT_DIR
set -euo pipefail
run=$1 tool=$2 out=$3
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
cat > "$out/btRemover.json" <<'JSON'
{"type": "btRemover", "records": [{"removed_id": "0x22000010", "superseding_id": "0x22000011"},
                                  {"removed_id": 5, "superseding_id": -1}]}
JSON
"$run" "$tool" build "$(win "$out/btRemover.json")" "$(win "$out/btRemover.dat")" >/dev/null
got=$("$run" "$tool" check "$(win "$out/btRemover.dat")" btRemover | tr -d '\r')
[[ "$got" == *": 2 records" ]] || { echo "clean check: $got"; exit 1; }
[[ "$got" != *error* ]] || { echo "clean check logged: $got"; exit 1; }

# The size field no longer matches the file.
cp "$out/btRemover.dat" "$out/btBroken.dat"
printf '\x01' | dd of="$out/btBroken.dat" bs=1 seek=4 conv=notrunc status=none
got=$("$run" "$tool" check "$(win "$out/btBroken.dat")" btRemover | tr -d '\r')
[[ "$got" == *"tlib\\tdlFLD(134): error: file size. read size:32 wrote size:1 btBroken"* ]] ||
  { echo "damaged check: $got"; exit 1; }
[[ "$got" == *": 0 records" ]] || { echo "damaged count: $got"; exit 1; }

# A value outside its field is refused and leaves no file behind.
echo '{"type": "btLevel", "records": [{"exp_threshold": 3000000000}]}' > "$out/bad.json"
if "$run" "$tool" build "$(win "$out/bad.json")" "$(win "$out/bad.dat")" 2>/dev/null; then
  echo "out-of-range value accepted"; exit 1
fi
[[ ! -e "$out/bad.dat" ]] || { echo "half-built file left"; exit 1; }
# Text fields: a voice table with names builds and loads; a name longer than its room is refused.
cat > "$out/btVoice.json" <<'JSON'
{"type": "btVoice", "records": [{"id": 0, "group": 1, "weight": 3},
                                {"id": 1, "group": 1, "main": "ev001_001", "volume": 90, "alt1": "ev001_001b"}]}
JSON
"$run" "$tool" build "$(win "$out/btVoice.json")" "$(win "$out/btVoice.dat")" >/dev/null
got=$("$run" "$tool" check "$(win "$out/btVoice.dat")" btVoice | tr -d '\r')
[[ "$got" == *": 2 records" && "$got" != *error* ]] || { echo "voice check: $got"; exit 1; }
# The main name sits at byte 16 + 80 + 8: "e" then a zero byte.
[[ "$(od -An -tx1 -j104 -N4 "$out/btVoice.dat" | tr -d ' ')" == "65007600" ]] ||
  { echo "voice name not stored as UTF-16"; exit 1; }
echo '{"type": "btVoice", "records": [{"id": 1, "group": 1, "main": "ev001_001xx"}]}' > "$out/long.json"
if "$run" "$tool" build "$(win "$out/long.json")" "$(win "$out/long.dat")" 2>/dev/null; then
  echo "over-long name accepted"; exit 1
fi
[[ ! -e "$out/long.dat" ]] || { echo "half-built voice file left"; exit 1; }
# Image fonts: glyph codes outside 0-4095 are named by the check; the good glyph still counts.
cat > "$out/btChCode.json" <<'JSON'
{"type": "btChCode", "records": [{"font": 3, "e0_code": -5, "e1_code": 4096, "e2_code": 70000,
                                  "e3_code": 7, "e3_image": 1, "e4_code": -1, "e5_code": -1}]}
JSON
"$run" "$tool" build "$(win "$out/btChCode.json")" "$(win "$out/btChCode.dat")" >/dev/null
got=$("$run" "$tool" check "$(win "$out/btChCode.dat")" btChCode | tr -d '\r')
for code in -5 4096 70000; do
  [[ "$got" == *"font 3: glyph code $code is outside 0-4095"* ]] || { echo "glyph code $code not reported: $got"; exit 1; }
done
[[ "$got" != *"glyph code 7 "* && "$got" == *": 1 records" ]] || { echo "charcode check: $got"; exit 1; }
# An icon record 0 pixels wide cannot be an icon sheet.
cat > "$out/btImage.json" <<'JSON'
{"type": "btImage", "records": [{"id": 5, "left": 3, "right": 3, "bottom": 16, "file": "icons"},
                                {"id": 6, "right": 4, "bottom": 4, "file": "icons"}]}
JSON
"$run" "$tool" build "$(win "$out/btImage.json")" "$(win "$out/btImage.dat")" >/dev/null
got=$("$run" "$tool" check "$(win "$out/btImage.dat")" btImage | tr -d '\r')
[[ "$got" == *"image 5 is narrower than 1 pixel"* && "$got" != *"image 6 "* && "$got" == *": 2 records" ]] ||
  { echo "image check: $got"; exit 1; }
# Staff rolls: a whole roll loads; one without a duration is refused with the loader's line.
cat > "$out/roll.json" <<'JSON'
{"type": "staffRoll", "header": "none",
 "records": [{"kind": 1, "value": 15000}, {"kind": 10, "align": 67, "text": "Cast"}, {"kind": 101, "value": 40}]}
JSON
"$run" "$tool" build "$(win "$out/roll.json")" "$(win "$out/roll.dat")" >/dev/null
got=$("$run" "$tool" check "$(win "$out/roll.dat")" staffRoll | tr -d '\r')
[[ "$got" == *"staff roll of 15000 ms"* && "$got" == *": 3 records" ]] || { echo "staff roll check: $got"; exit 1; }
echo '{"type": "staffRoll", "header": "none", "records": [{"kind": 10, "text": "x"}, {"kind": 101, "value": 9}]}' \
  > "$out/noduration.json"
"$run" "$tool" build "$(win "$out/noduration.json")" "$(win "$out/noduration.dat")" >/dev/null
got=$("$run" "$tool" check "$(win "$out/noduration.dat")" staffRoll | tr -d '\r')
[[ "$got" == *"staffroll duration error(0)"* && "$got" == *": 0 records" ]] || { echo "no-duration check: $got"; exit 1; }
# A title definition: its cells as the title walks them.
cat > "$out/titleDef.json" <<'JSON'
{"type": "titleDef", "header": "none",
 "records": [{"item_id": 1, "normal": "sheet", "hovered": "*", "pressed": "*", "layer": 3, "columns": 3, "rows": 2,
              "max_cells": 4, "arrangement": 1, "cell_width": 100, "cell_height": 40, "script": "*", "label": "go",
              "first_index": 0, "first_second": -1, "mode": -1}]}
JSON
"$run" "$tool" build "$(win "$out/titleDef.json")" "$(win "$out/titleDef.dat")" >/dev/null
got=$("$run" "$tool" check "$(win "$out/titleDef.dat")" titleDef | tr -d '\r')
[[ "$got" == *"record 0: 4 cells on layer 3"* && "$got" == *": 1 records" ]] || { echo "title check: $got"; exit 1; }
echo "fldtool checks passed"
