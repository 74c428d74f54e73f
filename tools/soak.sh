#!/usr/bin/env bash
# Plays the game end to end many times over and counts every way a run went wrong.
#   tools/soak.sh MODE N [--jobs J]
# N runs of tests/e2e/battle.sh MODE (win, lose, escape, save, whole, or any other mode it knows;
# several modes at once as a comma list: win,lose), J at a time (1 unless given), each in its own
# output folder below the soak's folder (MAROVEL_SOAK_OUT, else build/x86_64/soak/<time>). The
# runs have Wine's heap warnings on (WINEDEBUG, fixme-all,warn+heap unless MAROVEL_SOAK_WINEDEBUG
# says otherwise) and a time limit each (MAROVEL_SOAK_TIMEOUT seconds, 1500 unless given).
# At the end a table: per mode the runs, passed, failed, and the failures by kind:
#   stopped  the run failed and the game logged "battle: the presentation has run for ..." (a
#            battle whose turn never ended)
#   crash    an unhandled exception or Wine's page-fault report in the driver's output or the log
#   heap     a heap error or warning of Wine's heap checks
#   hang     the driver's watchdog ended it, or the run outlived its time limit
#   other    any other failure (an assertion of the driver)
# A run can show more than one kind; it counts once as failed. A run that passed although a turn's
# presentation ran past the game's 20 s mark (it logs the same line; a loaded machine draws slowly)
# counts in the column "slow" and is named in failures.txt, not failed. Then the median and the
# slowest time of a run. A failed run keeps its folder (game.log, driver.txt, the dumps and the pictures);
# a passed one is removed. The exit status is 0 only when every run passed.
set -u
usage() { echo "usage: soak.sh MODE[,MODE...] N [--jobs J]" >&2; exit 2; }
[ $# -ge 2 ] || usage
modes=$1
runs=$2
shift 2
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    *) usage ;;
  esac
done
case "$runs" in ''|*[!0-9]*) usage ;; esac
case "$jobs" in ''|*[!0-9]*|0) usage ;; esac
[ "$runs" -gt 0 ] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build/x86_64}
export MAROVEL_BUILD_DIR="$build" MAROVEL_SOURCE_DIR="$root"
export WINEDEBUG=${MAROVEL_SOAK_WINEDEBUG:-fixme-all,warn+heap}
limit=${MAROVEL_SOAK_TIMEOUT:-1500}
soak=${MAROVEL_SOAK_OUT:-$build/soak/$(date -u +%Y%m%d-%H%M%S)}
mkdir -p "$soak" || exit 2
soak=$(cd "$soak" && pwd)
IFS=, read -r -a mode_list <<< "$modes"

# One run: battle.sh in its own folder under the time limit; its exit status and seconds in "result".
run_one() {
  local mode=$1 dir=$2 began rc
  mkdir -p "$dir"
  began=$(date +%s)
  timeout --kill-after=60 "$limit" bash "$root/tests/e2e/battle.sh" "$mode" "$dir" > "$dir/battle.txt" 2>&1
  rc=$?
  echo "$rc $(( $(date +%s) - began ))" > "$dir/result"
}

# The kinds of failure a finished run's folder shows, space-separated; empty for a clean pass.
kinds_of() {
  local dir=$1 rc=$2 kinds=""
  local texts=("$dir/battle.txt")
  [ -f "$dir/driver.txt" ] && texts+=("$dir/driver.txt")
  [ -f "$dir/game.log" ] && texts+=("$dir/game.log")
  if grep -qs 'battle: the presentation has run for' "${texts[@]}"; then
    if [ "$rc" -ne 0 ]; then kinds+=" stopped"; else kinds+=" slow"; fi
  fi
  grep -qsE 'Unhandled (exception|page fault)|page fault on (read|write|execute) access' "${texts[@]}" && kinds+=" crash"
  grep -qsE '^([0-9a-f]+:)*(err|warn):heap' "${texts[@]}" && kinds+=" heap"
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ] || grep -qs '^watchdog: ' "${texts[@]}"; then kinds+=" hang"; fi
  [ "$rc" -ne 0 ] && [ -z "$kinds" ] && kinds=" other"
  echo "${kinds# }"
}

echo "soak: ${modes} x ${runs}, ${jobs} at a time, in ${soak}"
running=0
for mode in "${mode_list[@]}"; do
  for i in $(seq 1 "$runs"); do
    if [ "$running" -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
    run_one "$mode" "$soak/$mode-$i" &
    running=$((running + 1))
  done
done
wait

printf '%-9s %5s %7s %7s %8s %6s %5s %5s %6s %5s %8s %8s\n' mode runs passed failed stopped crash heap hang other slow median slowest \
  | tee "$soak/table.txt"
status=0
for mode in "${mode_list[@]}"; do
  passed=0 failed=0 stopped=0 crash=0 heap=0 hang=0 other=0 slow=0
  times=()
  for i in $(seq 1 "$runs"); do
    dir="$soak/$mode-$i"
    read -r rc seconds < "$dir/result" 2>/dev/null || { rc=1; seconds=0; }
    times+=("$seconds")
    kinds=$(kinds_of "$dir" "$rc")
    if [ -z "$kinds" ] || [ "$kinds" = slow ]; then
      passed=$((passed + 1))
      if [ "$kinds" = slow ]; then
        slow=$((slow + 1))
        echo "$mode-$i: passed, a presentation ran past 20 s, ${seconds} s" >> "$soak/failures.txt"
      fi
      rm -rf "$dir"
      continue
    fi
    failed=$((failed + 1))
    status=1
    for k in $kinds; do eval "$k=\$(( $k + 1 ))"; done
    echo "$mode-$i: exit $rc, $kinds, ${seconds} s, kept in $dir" >> "$soak/failures.txt"
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  median=${sorted[$(( (${#sorted[@]} - 1) / 2 ))]}
  slowest=${sorted[$(( ${#sorted[@]} - 1 ))]}
  printf '%-9s %5d %7d %7d %8d %6d %5d %5d %6d %5d %7ss %7ss\n' "$mode" "$runs" "$passed" "$failed" "$stopped" "$crash" \
    "$heap" "$hang" "$other" "$slow" "$median" "$slowest" | tee -a "$soak/table.txt"
done
[ -f "$soak/failures.txt" ] && cat "$soak/failures.txt"
exit $status
