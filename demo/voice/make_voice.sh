#!/usr/bin/env bash
# A stand-in voice line: a short rising tone made with sox and encoded with oggenc.
#   make_voice.sh OUT.ogg FREQUENCY SECONDS
set -euo pipefail
out=$1 freq=$2 seconds=$3
tmp=$(mktemp --suffix=.wav)
trap 'rm -f "$tmp"' EXIT
sox -n -r 22050 -c 1 -b 16 "$tmp" synth "$seconds" sine "$freq-$((freq * 3 / 2))" fade 0.02 "$seconds" 0.05 vol 0.5
oggenc -Q -q 2 -o "$out" "$tmp"
