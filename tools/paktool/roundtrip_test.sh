#!/usr/bin/env bash
# Packs a small tree with paktool, lists it, extracts every file and compares it with the
# original; then checks that bad input fails with a message and a non-zero exit.
#   roundtrip_test.sh WINE_RUN PAKTOOL.exe SCRATCH_FOLDER
set -u
run=$1; tool=$2; scratch=$3
rm -rf "$scratch"; mkdir -p "$scratch/tree/data" "$scratch/tree/lang_ja-JP/data" "$scratch/out"
win() { echo "Z:${1//\//\\}"; }
printf 'alpha' > "$scratch/tree/data/a.dat"
printf '\xe6\x97\xa5\xe6\x9c\xac' > "$scratch/tree/lang_ja-JP/data/a.dat"
: > "$scratch/tree/empty.bin"
head -c 200000 /dev/urandom > "$scratch/tree/data/noise.bin"
seq 1 20000 > "$scratch/tree/data/numbers.txt"
status=0
check() { if ! "$@"; then echo "FAILED: $*"; status=1; fi; }

check "$run" "$tool" pack "$(win "$scratch/tree")" "$(win "$scratch/a.pak")"
listing=$("$run" "$tool" list "$(win "$scratch/a.pak")" | tr -d '\r')
echo "$listing"
for f in data/a.dat lang_ja-JP/data/a.dat empty.bin data/noise.bin data/numbers.txt; do
  name=${f//\//\\}
  check grep -qF "$name" <<< "$listing"
  out="$scratch/out/$(echo "$f" | tr / _)"
  check "$run" "$tool" extract "$(win "$scratch/a.pak")" "$f" "$(win "$out")"
  check cmp "$scratch/tree/$f" "$out"
done
# A second pack of the same tree gives the same bytes.
check "$run" "$tool" pack "$(win "$scratch/tree")" "$(win "$scratch/b.pak")"
check cmp "$scratch/a.pak" "$scratch/b.pak"

expect_failure() {
  local what=$1; shift
  local err
  err=$("$run" "$tool" "$@" 2>&1 >/dev/null); local rc=$?
  if [ $rc -eq 0 ] || [ -z "$err" ]; then echo "FAILED: $what should fail with a message"; status=1; fi
}
printf 'not an archive at all' > "$scratch/fake.pak"
head -c 60 "$scratch/a.pak" > "$scratch/cut.pak"
expect_failure "not an archive" list "$(win "$scratch/fake.pak")"
expect_failure "cut archive" list "$(win "$scratch/cut.pak")"
expect_failure "missing archive" list "$(win "$scratch/none.pak")"
expect_failure "missing entry" extract "$(win "$scratch/a.pak")" "data/none.dat" "$(win "$scratch/out/x")"
expect_failure "missing folder" pack "$(win "$scratch/no-such-folder")" "$(win "$scratch/c.pak")"
expect_failure "bad usage" frobnicate
exit $status
