#!/usr/bin/env bash
# floortool against its golden dumps: fixed keys and seeds of the demo btRoom table, a backup
# record that restores to the same dump, and damaged records that are refused.
#   golden_test.sh WINE_RUN FLOORTOOL BTROOM GOLDEN_DIR OUT_DIR
# With FLOORTOOL_REGOLD=1 the golden dumps are written instead of compared.
set -euo pipefail
run=$1 tool=$2 table=$3 golden=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
[[ -f "$table" ]] || { echo "no demo table $table (build demo_data first)"; exit 1; }
# name key seed mode
cases=(
  "default_5 5 1,2,3,4 0"
  "default_5_other 5 11,22,33,44 0"
  "shared_key_7a 7 1,2,3,4 0"
  "shared_key_7b 7 9,9,9,9 0"
  "exact_1200 1200 0x9E3779B9,7,8,9 0"
  "plain_10x10 1300 1,2,3,4 1"
  "drawn_plain 5 1,2,3,4 2"
)
status=0
for c in "${cases[@]}"; do
  read -r name key seed mode <<<"$c"
  "$run" "$tool" gen "$(win "$table")" "$key" "$seed" "$mode" | tr -d '\r' > "$out/$name.txt"
  if [[ "${FLOORTOOL_REGOLD:-}" == 1 ]]; then
    cp "$out/$name.txt" "$golden/$name.txt"
  elif ! diff -u "$golden/$name.txt" "$out/$name.txt" > "$out/$name.diff"; then
    echo "$name: the dump differs from its golden copy"; head -20 "$out/$name.diff"; status=1
  fi
done

# Backup and restore: the restored floor dumps the same cells.
"$run" "$tool" backup "$(win "$table")" 5 1,2,3,4 "$(win "$out/backup.bin")"
"$run" "$tool" restore "$(win "$out/backup.bin")" | tr -d '\r' > "$out/restored.txt"
diff -u <(sed -n '/^grid/,$p' "$out/default_5.txt") <(sed -n '/^grid/,$p' "$out/restored.txt") ||
  { echo "restored floor differs"; status=1; }

# Damaged records: cut short, and a cell count that does not match the grid.
head -c 100 "$out/backup.bin" > "$out/short.bin"
cp "$out/backup.bin" "$out/count.bin"
printf '\xff\xff\xff\x7f' | dd of="$out/count.bin" bs=1 seek=12 conv=notrunc status=none
for bad in short count; do
  if "$run" "$tool" restore "$(win "$out/$bad.bin")" > "$out/$bad.txt" 2>&1; then
    echo "$bad record accepted"; status=1
  fi
  grep -q "damaged or cut short" "$out/$bad.txt" || { echo "$bad record: $(cat "$out/$bad.txt")"; status=1; }
done
exit $status
