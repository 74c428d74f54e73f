#!/usr/bin/env bash
# Builds and runs every benchmark under Wine (each with its own X server, for the ones that draw)
# and prints one table, grouped by subsystem (bench_<subsystem>[_<area>].exe). Times are printed
# in the unit each benchmark reports in. A benchmark BM_Name with a baseline BM_Name_Baseline in
# the same program (same arguments after a "/") gets the ratio of their wall times: how many times
# the game's own path costs what the same work costs without the game's layer.
#   tools/bench.sh [--benchmark_filter=REGEX] [--benchmark_repetitions=N ...]
# Each benchmark runs 3 times unless --benchmark_repetitions says otherwise; the table then shows
# the median of the runs and their spread (the standard deviation over the mean), and marks a row
# whose spread is over 10 % as unsure. The machine's load average is printed before and after: a
# table made on a busy machine says little.
#   tools/bench.sh --callgrind --benchmark_filter=REGEX
# runs each benchmark the filter names once under callgrind instead and prints the instructions
# of one iteration of its timed loop (its paused parts left out) and, for a benchmark with a
# baseline, the ratio of the two counts: a figure the machine's load does not move. It counts
# everything the program's thread and its helpers run, Wine's and the drivers' code included,
# and is some 50 times slower than a plain run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" >/dev/null
"$root/tools/build.sh" x86_64 >/dev/null
build=${MAROVEL_BUILD_ROOT:-$root/build}/x86_64
# MAROVEL_BENCH_DIR: another folder of the build's benchmark programs (a copy kept from before a
# change, beside bench/, so the programs find the build's demo data as theirs).
programs=${MAROVEL_BENCH_DIR:-$build/bench}
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

if [ "${1:-}" = --callgrind ]; then
  shift
  command -v valgrind >/dev/null || { echo "bench: valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
  filter=
  for a in "$@"; do case "$a" in --benchmark_filter=*) filter=${a#--benchmark_filter=} ;; esac; done
  [ -n "$filter" ] || { echo "bench: --callgrind needs --benchmark_filter=REGEX" >&2; exit 2; }
  # MAROVEL_CALLGRIND_OUT: a folder that keeps each benchmark's dumps (callgrind_annotate reads
  # them; Wine's modules have no symbols there, so the game's functions show as addresses).
  keep=${MAROVEL_CALLGRIND_OUT:-}
  work=${keep:-$(mktemp -d)}
  mkdir -p "$work"
  if [ -z "$keep" ]; then trap 'rm -rf "$work" "$rows"' EXIT; fi
  # The runner's shortest run, in seconds under callgrind. A drawing benchmark's first run counts
  # the driver's first compiles of its shaders as well: a longer least run (2 or 3) gives it a
  # second run to count an iteration from (MAROVEL_CALLGRIND_MIN_TIME).
  min_time=${MAROVEL_CALLGRIND_MIN_TIME:-0.2}
  # Wine's own services and its desktop run beside the program uncounted.
  skip='*explorer.exe*,*services.exe*,*winedevice.exe*,*plugplay.exe*,*svchost.exe*,*rpcss.exe*,*conhost.exe*,*wineboot.exe*'
  for exe in "$programs"/bench_*.exe; do
    program=$(basename "$exe" .exe)
    listed=0
    names=$({ MAROVEL_BUILD_DIR="$build" "$root/tools/wine-run.sh" "$exe" --benchmark_list_tests \
               --benchmark_filter="$filter" 2>"$work/list.err" || echo "exit $?"; } | tr -d '\r' |
            grep '^BM_\|^exit ' || true)
    # A program that lists nothing without saying that the filter matched nothing failed.
    if [ -z "$names" ] && ! grep -q '^Failed to match any benchmarks' "$work/list.err"; then names="exit"; fi
    case "$names" in
      *exit*) printf '%s\t%s\t\t\n' "$program" "(the program: $(echo "$names" | grep '^exit' | head -n 1 || echo "no list"))" >> "$rows"
              continue ;;
    esac
    for name in $names; do
      out=$work/$program.$(echo "$name" | tr -c 'A-Za-z0-9_\n' '_')
      mkdir -p "$out"
      # A name as a regex of itself alone.
      exact=$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')
      MAROVEL_BUILD_DIR="$build" MAROVEL_WINE_WRAP="valgrind --tool=callgrind --trace-children=yes \
        --trace-children-skip=*wineserver* --trace-children-skip-by-arg=$skip --dump-instr=no \
        --callgrind-out-file=$out/cg.%p --log-file=$out/valgrind.%p.log" \
        "$root/tools/wine-run.sh" --xvfb "$exe" --benchmark_filter="^$exact\$" --benchmark_min_time="$min_time" \
        --benchmark_format=csv >"$out/result.csv" 2>"$out/stderr.txt" || true
      # Each run of the loop that the runner makes (it grows the iteration count until a run is
      # long enough) leaves a dump with its count. An iteration costs what the last run added over
      # the run before it, per iteration it added: a loop's first pass (caches warmed, what it
      # keeps made) is left out as the timed table's long runs leave it out. One run alone gives
      # its mean. The count is a dump's "totals", the sum of the costs its functions hold: in a
      # program that draws, its "summary" holds a further sum that no function holds, the same in
      # each of the program's dumps, which a count from one run took for the loop's.
      counted=$(for f in "$out"/cg.*.*; do
                  [ -f "$f" ] || continue
                  awk -v seq="${f##*.}" '/^desc: Trigger: Client Request: marovel-loop iterations=/ { split($0, p, "="); n = p[2] }
                                         /^totals:/ { if (n != "") { print seq "\t" n "\t" $2; exit } }' "$f"
                done | sort -n | tail -n 2 |
                awk -F'\t' '{ n[NR] = $2; ir[NR] = $3 }
                             END {
                               if (NR == 0) exit
                               if (NR == 2 && n[2] > n[1] && ir[2] > ir[1]) printf "%d\t%.0f\n", n[2], (ir[2] - ir[1]) / (n[2] - n[1])
                               else printf "%d\t%.0f\n", n[NR], ir[NR] / n[NR]
                             }')
      printf '%s\t%s\t%s\n' "$program" "$name" "$counted" >> "$rows"
      [ -n "$keep" ] || rm -rf "$out"
    done
  done
  awk -F'\t' '
    function baseline_of(name,    slash) {
      slash = index(name, "/")
      if (slash == 0) return name "_Baseline"
      return substr(name, 1, slash - 1) "_Baseline" substr(name, slash)
    }
    { n++; program[n] = $1; name[n] = $2; iterations[n] = $3; per[n] = $4; row_of[$1 SUBSEP $2] = n }
    END {
      printf "%-22s %-52s %10s %16s %9s\n", "program", "benchmark", "iterations", "instructions/it", "ratio"
      for (i = 1; i <= n; i++) {
        if (name[i] ~ /^\(the program/) { printf "%-22s %-52s %s\n", program[i], name[i], "FAILED: it listed no benchmark"; failed++; continue }
        if (per[i] == "" || iterations[i] == 0) { printf "%-22s %-52s %s\n", program[i], name[i], "not counted (see valgrind'"'"'s log)"; failed++; continue }
        ratio = ""
        if (name[i] ~ /_Baseline($|\/)/) ratio = "baseline"
        else {
          b = row_of[program[i] SUBSEP baseline_of(name[i])]
          if (b != "" && per[b] > 0) ratio = sprintf("%.2fx", per[i] / per[b])
        }
        printf "%-22s %-52s %10d %16.0f %9s\n", program[i], name[i], iterations[i], per[i], ratio
      }
      if (failed) { printf "bench: %d row(s) not counted or failed\n", failed > "/dev/stderr"; exit 1 }
    }' "$rows"
  exit $?
fi

args=("$@")
case " $* " in
  *" --benchmark_repetitions="*) ;;
  *) args+=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true) ;;
esac
# Each program runs its benchmarks' repetitions shuffled together (the runner's random
# interleaving), unless the command line says otherwise: one benchmark's repetitions timed as a
# block after another's let a change of the machine's load between the blocks fall on one side of
# a pair alone. The runner reports a benchmark's aggregates once its last repetition has run, so
# the rows come in a shuffled order; the table orders them itself (below).
shuffled=
case " $* " in
  *" --benchmark_enable_random_interleaving"*) ;;
  *) shuffled=--benchmark_enable_random_interleaving=true ;;
esac
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$rows" "$out" "$err"' EXIT
failed=0
for exe in "$programs"/bench_*.exe; do
  program=$(basename "$exe" .exe)
  subsystem=${program#bench_}
  subsystem=${subsystem%%_*}
  rc=0
  MAROVEL_BUILD_DIR="$build" "$root/tools/wine-run.sh" --xvfb "$exe" --benchmark_format=csv "${args[@]}" \
    ${shuffled:+"$shuffled"} >"$out" 2>"$err" || rc=$?
  before=$(wc -l < "$rows")
  tr -d '\r' < "$out" | awk -v subsystem="$subsystem" -v program="$program" '
      # CSV fields, with quoted ones ("BM_X/64", error messages with commas).
      function split_csv(line, out,    n, field, quoted, i, c) {
        n = 0; field = ""; quoted = 0
        for (i = 1; i <= length(line); i++) {
          c = substr(line, i, 1)
          if (c == "\"") quoted = !quoted
          else if (c == "," && !quoted) { out[++n] = field; field = "" }
          else field = field c
        }
        out[++n] = field
        return n
      }
      /^name,/ { split_csv($0, header); for (i in header) column[header[i]] = i; next }
      # Where a row stands in its program: its pair (the name without "_Baseline" and the
      # aggregate), the side of the game before the baseline, then the aggregate, whatever order
      # the runs ended in.
      function place(name,    aggregate, kind, pair) {
        aggregate = 0
        if (match(name, /_(mean|median|stddev|cv)$/)) {
          kind = substr(name, RSTART + 1)
          aggregate = kind == "mean" ? 1 : kind == "median" ? 2 : kind == "stddev" ? 3 : 4
          name = substr(name, 1, RSTART - 1)
        }
        pair = name
        sub(/_Baseline($|\/)/, "/", pair)
        sub(/\/$/, "", pair)
        return pair " " (pair == name ? 0 : 1) " " aggregate
      }
      /^"/ {
        split_csv($0, f)
        error = (f[column["error_occurred"]] == "true") ? f[column["error_message"]] : ""
        printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", subsystem, place(f[1]), program, f[1], f[column["real_time"]],
               f[column["cpu_time"]], f[column["time_unit"]], f[column["iterations"]], error
      }' >> "$rows"
  # A program that ended badly, or printed no row, is a row of its own that says so: a table
  # without a program's rows must not read as a table of its rows. A filter that matches nothing
  # in a program (the runner says so and ends well) is no failure.
  printed=$(( $(wc -l < "$rows") - before ))
  if [ "$rc" -eq 0 ] && [ "$printed" -eq 0 ] && grep -q '^Failed to match any benchmarks' "$err"; then continue; fi
  if [ "$rc" -ne 0 ] || [ "$printed" -eq 0 ]; then
    failed=$((failed + 1))
    why=$(tr -d '\r' < "$err" | { grep -v '^[[:space:]]*$' || true; } | tail -n 1 | tr '\t' ' ' | cut -c1-120)
    printf '%s\t%s\t%s\t%s\t\t\t\t\t\t%s\n' "$subsystem" "zzz" "$program" "(the program)" \
      "exit $rc after $printed rows${why:+: $why}" >> "$rows"
  fi
done

sort -t$'\t' -k1,1 -k3,3 -k2,2V "$rows" | awk -F'\t' '
  function ns(time, unit) {
    return time * (unit == "s" ? 1e9 : unit == "ms" ? 1e6 : unit == "us" ? 1e3 : 1)
  }
  # Four significant digits, without an exponent for large counts of a small unit.
  function shown(value) { return value >= 1000 ? sprintf("%.0f", value) : sprintf("%.4g", value) }
  # BM_X/args[_median] -> BM_X_Baseline/args[_median] (aggregates of --benchmark_repetitions).
  function baseline_of(name,    slash, aggregate) {
    aggregate = ""
    if (match(name, /_(mean|median|stddev|cv)$/)) {
      aggregate = substr(name, RSTART)
      name = substr(name, 1, RSTART - 1)
    }
    slash = index(name, "/")
    if (slash == 0) return name "_Baseline" aggregate
    return substr(name, 1, slash - 1) "_Baseline" substr(name, slash) aggregate
  }
  {
    n++
    subsystem[n] = $1; name[n] = $4; real[n] = $5; cpu[n] = $6; unit[n] = $7; iterations[n] = $8; error[n] = $9
    key = $3 SUBSEP $4
    row_of[key] = n; program[n] = $3; failure[n] = $10
  }
  END {
    printf "%-12s %-52s %10s %10s %-4s %10s %9s %8s\n", "subsystem", "benchmark", "time", "cpu", "unit", "iterations", "ratio", "spread"
    for (i = 1; i <= n; i++) {
      # Of the aggregates only the median is shown; the mean and deviation give its spread.
      if (name[i] ~ /_(mean|stddev|cv)$/) continue
      if (subsystem[i] != last) print ""
      last = subsystem[i]
      if (failure[i] != "") {
        printf "%-12s %-52s %s\n", subsystem[i], program[i], "FAILED: " failure[i]
        continue
      }
      if (error[i] != "") {
        printf "%-12s %-52s %s\n", subsystem[i], name[i], "skipped: " error[i]
        continue
      }
      ratio = ""
      if (name[i] ~ /_Baseline($|\/|_median$)/) ratio = "baseline"
      else {
        b = row_of[program[i] SUBSEP baseline_of(name[i])]
        if (b != "" && error[b] == "" && ns(real[b], unit[b]) > 0)
          ratio = sprintf("%.2fx", ns(real[i], unit[i]) / ns(real[b], unit[b]))
      }
      spread = ""
      if (name[i] ~ /_median$/) {
        base = substr(name[i], 1, length(name[i]) - 7)
        m = row_of[program[i] SUBSEP base "_mean"]; d = row_of[program[i] SUBSEP base "_stddev"]
        if (m != "" && d != "" && real[m] > 0) {
          cv = real[d] / real[m]
          spread = sprintf("%.1f%%", cv * 100) (cv > 0.10 ? " unsure" : "")
        }
      }
      printf "%-12s %-52s %10s %10s %-4s %10s %9s %8s\n", subsystem[i], name[i], shown(real[i]), shown(cpu[i]), unit[i], iterations[i], ratio, spread
    }
  }'

# The played battle: the e2e driver's "win" mode plays the weak enemy's battle in the real game,
# which logs the frame times of the battle as it leaves it (frames after its first second, each
# from one present to the next). Its rows give the median, the 99th percentile and the longest
# frame in ms, the frames counted, and beside the last two their ratio to the median (a played
# battle should have no frame over 10 times its median). A filter that does not match
# "PlayedBattle" leaves it out.
filter=
for a in "$@"; do case "$a" in --benchmark_filter=*) filter=${a#--benchmark_filter=} ;; esac; done
if [ -z "$filter" ] || printf 'PlayedBattle\n' | grep -Eq -- "$filter"; then
  played=$(mktemp -d)
  trap 'rm -f "$rows" "$out" "$err"; rm -rf "$played"' EXIT
  echo
  rc=0
  MAROVEL_BUILD_DIR="$build" "$root/tests/e2e/battle.sh" win "$played" >/dev/null 2>&1 || rc=$?
  line=$(tr -d '\r' < "$played/game.log" 2>/dev/null | grep -o 'Battle frame times: .*' | head -n 1 || true)
  if [ "$rc" -ne 0 ]; then
    failed=$((failed + 1))
    printf '%-12s %-52s %s\n' "e2e" "PlayedBattle/win" "FAILED: tests/e2e/battle.sh win ended with $rc"
  fi
  if printf '%s' "$line" | grep -q ' frames after the first second'; then
    printf '%s\n' "$line" | awk '{
      frames = $4
      for (i = 1; i <= NF; i++) {
        if ($i == "median") median = $(i + 1)
        if ($i == "percentile") p99 = $(i + 1)
        if ($i == "longest") { longest = $(i + 1); at = $(i + 4) }
      }
      printf "%-12s %-52s %10.2f %10s %-4s %10d %9s %8s\n", "e2e", "PlayedBattle/win_median", median, "", "ms", frames, "", ""
      printf "%-12s %-52s %10.2f %10s %-4s %10d %9s %8s\n", "e2e", "PlayedBattle/win_p99", p99, "", "ms", frames, sprintf("%.2fx", p99 / median), "median"
      printf "%-12s %-52s %10.2f %10s %-4s %10d %9s %8s\n", "e2e", "PlayedBattle/win_longest", longest, "", "ms", frames, sprintf("%.2fx", longest / median), "median"
      printf "%-12s %-52s %s\n", "e2e", "", "(the longest frame began " at " s into the battle)"
    }'
  elif [ "$rc" -eq 0 ]; then
    failed=$((failed + 1))
    printf '%-12s %-52s %s\n' "e2e" "PlayedBattle/win" "FAILED: ${line:-no frame times in the log of tests/e2e/battle.sh win}"
  fi
fi

echo
echo "load average (1, 5, 15 min): before $load_before, after $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$failed" -gt 0 ]; then
  echo "bench: $failed program(s) failed (the FAILED rows)" >&2
  exit 1
fi
