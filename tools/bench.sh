#!/usr/bin/env bash
# Builds and runs every benchmark under Wine (each with its own X server, for the ones that draw)
# and prints one table.
#   tools/bench.sh [--benchmark_filter=REGEX ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" >/dev/null
"$root/tools/build.sh" x86_64 >/dev/null
build=${MAROVEL_BUILD_ROOT:-$root/build}/x86_64
printf '%-48s %14s %14s %12s\n' benchmark "time (ns)" "cpu (ns)" iterations
for exe in "$build"/bench/bench_*.exe; do
  MAROVEL_BUILD_DIR="$build" "$root/tools/wine-run.sh" --xvfb "$exe" --benchmark_format=csv "$@" 2>/dev/null |
    awk -F, '/^"/ { gsub(/"/, "", $1); printf "%-48s %14.1f %14.1f %12s\n", $1, $3, $4, $2 }'
done
