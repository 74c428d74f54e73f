#!/usr/bin/env bash
# Plays many battles in a row in one program, the first command of each an attack, on a few cores
# with other games beside it, and stops at the first battle that takes no more commands.
#   tools/stress-battles.sh [--battles N] [--beside M] [--cores LIST] [--minutes T]
# The battles are the e2e driver's marathon (tests/e2e/battle.sh marathon: the weak enemy's battle
# from a quick save, won, loaded again), N of them (200 unless given) or as many as T minutes
# start (no limit unless given). Beside it M other games (2 unless given) play the driver's "win"
# battle over and over until the marathon ends. Every game runs on the cores LIST (taskset; 0,1
# unless given) with Wine's heap checks on (WINEDEBUG fixme-all,warn+heap unless
# MAROVEL_STRESS_WINEDEBUG says otherwise).
# A battle whose command does not come back ends the marathon there ("stall: battle K" in its
# driver.txt, with the dump and the log's end); the game's log keeps what the battle waited on
# ("battle: the presentation has run for ...", and the message loop's "main window: ..." lines).
# Everything stays in the run's folder (MAROVEL_STRESS_OUT, else build/x86_64/stress/<time>):
# marathon/ (game.log, driver.txt), beside-1/ ... At the end the figures: battles played, stalls,
# presentations that ran past 20 s, stops of the message loop, the longest frame, and the private
# bytes after the first battle and after the last. The exit status is 0 only without a stall and
# with the marathon passed.
set -u
usage() { echo "usage: stress-battles.sh [--battles N] [--beside M] [--cores LIST] [--minutes T]" >&2; exit 2; }
battles=200 beside=2 cores=0,1 minutes=0
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --battles) battles=$2 ;;
    --beside) beside=$2 ;;
    --cores) cores=$2 ;;
    --minutes) minutes=$2 ;;
    *) usage ;;
  esac
  shift 2
done
for n in "$battles" "$beside" "$minutes"; do case "$n" in ''|*[!0-9]*) usage ;; esac; done
[ "$battles" -ge 2 ] || usage
command -v taskset > /dev/null || { echo "stress-battles.sh: taskset is not installed" >&2; exit 2; }

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build/x86_64}
export MAROVEL_BUILD_DIR="$build" MAROVEL_SOURCE_DIR="$root"
export WINEDEBUG=${MAROVEL_STRESS_WINEDEBUG:-fixme-all,warn+heap}
out=${MAROVEL_STRESS_OUT:-$build/stress/$(date -u +%Y%m%d-%H%M%S)}
mkdir -p "$out" || exit 2
out=$(cd "$out" && pwd)
began=$(date +%s)
bound=
[ "$minutes" -gt 0 ] && bound=" (none started after $minutes minutes)"
echo "stress: $battles battles$bound on cores $cores, $beside games beside, in $out"

# The games beside: the "win" battle again and again, each run in its own folder, until told to stop.
pids=()
stop_file="$out/stop"
rm -f "$stop_file"
for k in $(seq 1 "$beside"); do
  (
    i=0
    while [ ! -f "$stop_file" ]; do
      i=$((i + 1))
      taskset -c "$cores" bash "$root/tests/e2e/battle.sh" win "$out/beside-$k" > "$out/beside-$k.txt" 2>&1
      echo "beside-$k run $i: exit $?" >> "$out/beside.txt"
    done
  ) &
  pids+=($!)
done
trap 'touch "$stop_file"; for p in "${pids[@]}"; do kill -- "$p" 2>/dev/null; done' EXIT

# The marathon: each battle may take up to 20 minutes on a loaded machine; the minutes, when given,
# bound it (plus the battle that runs when they are up).
per_battle=1200
limit=$((battles * per_battle))
[ "$minutes" -gt 0 ] && limit=$((minutes * 60 + 2 * per_battle))
MAROVEL_E2E_BATTLES=$battles MAROVEL_E2E_MINUTES=$minutes MAROVEL_E2E_EARLY_ATTACK=1 MAROVEL_TEST_CASE_LIMIT=$limit \
  timeout --kill-after=60 "$((limit + 120))" taskset -c "$cores" bash "$root/tests/e2e/battle.sh" marathon "$out/marathon" \
  > "$out/marathon.txt" 2>&1
rc=$?
touch "$stop_file"
wait "${pids[@]}" 2>/dev/null
trap - EXIT

driver="$out/marathon/driver.txt"
log="$out/marathon/game.log"
[ -f "$driver" ] || driver="$out/marathon.txt"
# The game's log is UTF-16 or plain text: read it as text either way.
text_of() { [ -f "$1" ] || return 0; if grep -qaP '\x00' "$1"; then iconv -f UTF-16LE -t UTF-8 "$1" 2>/dev/null; else cat "$1"; fi; }
played=$(grep -cE '^battle [0-9]+: private bytes' "$driver")
stalls=$(grep -cE '^stall: battle [0-9]+' "$driver")
long=$(text_of "$log" | grep -c 'battle: the presentation has run for')
loop=$(text_of "$log" | grep -c 'main window: the message loop has not come round')
# Each battle's line has the longest frame since the battle before; the first one's holds the
# program's start and the first load.
longest=$(grep -E '^battle [0-9]+: private bytes' "$driver" | sed -nE 's/^battle ([0-9]+):.*longest frame ([0-9]+) ms.*/\1 \2/p' |
  awk '$1 > 1 && $2 >= m { m = $2; b = $1 } END { print (b ? m " ms (battle " b ")" : "none measured") }')
start_frame=$(sed -nE 's/^battle 1:.*longest frame ([0-9]+) ms.*/\1/p' "$driver")
first=$(grep -m1 -oE '^battle [0-9]+: private bytes [0-9]+' "$driver" | awk '{ print $NF }')
last=$(grep -oE '^battle [0-9]+: private bytes [0-9]+' "$driver" | tail -1 | awk '{ print $NF }')
beside_runs=$(grep -cs . "$out/beside.txt")
beside_failed=$(grep -vcs ': exit 0$' "$out/beside.txt")
{
  echo "stress: $played battles played in $(( $(date +%s) - began )) s on cores $cores (marathon exit $rc)"
  echo "stress: $stalls stalls; $long presentations past 20 s; $loop stops of the message loop"
  echo "stress: longest frame after the first battle $longest; in the first (start and first load) ${start_frame:-?} ms"
  echo "stress: private bytes after the first battle ${first:-?}, after the last ${last:-?}"
  echo "stress: $beside_runs games beside, $beside_failed of them failed (beside.txt)"
  grep -E '^stall: battle' "$driver" | head -1
  # The marathon's own checks that failed (the growth of its figures from the second battle to
  # the last, or where it stopped).
  grep -E '^(from battle 2 to battle|the run.s)' "$driver"
  grep -A3 -E '^[^ ]*battle_e2e\.cpp:[0-9]+: Failure' "$driver" | grep -vE '^--$' | head -20
} | tee "$out/figures.txt"
[ "$stalls" -eq 0 ] && [ "$rc" -eq 0 ]
