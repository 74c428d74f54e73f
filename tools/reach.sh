#!/usr/bin/env bash
# What the game reaches: every function of the game's libraries that marovel_4.exe can never call,
# grouped by folder, with what does call it (a tool or benchmark, a test, or nothing). Reads the
# x86_64 build (tools/build.sh x86_64 first).
#   tools/reach.sh            the report
#   tools/reach.sh --check    fails on an unreached function missing from tools/reach/allowed.txt,
#                             on a line of the list whose function is reached now or gone, and on
#                             a line whose reason does not hold (the README's reach section)
#   tools/reach.sh --new      lines for the unreached functions the list lacks (reason to fill in)
#   tools/reach.sh --prune    drops the list's lines whose function is reached now or gone
# MAROVEL_BUILD_ROOT moves the build as for tools/build.sh; --build DIR names the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_ROOT:-$root/build}/x86_64
mode=report
while [ $# -gt 0 ]; do
  case $1 in
    --check) mode=check ;;
    --new) mode=new ;;
    --prune) mode=prune ;;
    --build) build=$2; shift ;;
    *) echo "usage: tools/reach.sh [--check|--new|--prune] [--build DIR]" >&2; exit 2 ;;
  esac
  shift
done
exec python3 "$root/tools/reach/reach.py" --build "$build" --allowed "$root/tools/reach/allowed.txt" "$mode"
