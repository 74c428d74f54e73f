#!/usr/bin/env bash
# Feeds every decoder mutated inputs and prints a table (decoder, inputs, rejects, accepts,
# distinct outcomes, slowest input, failures, seconds taken).
#   tools/fuzz.sh [DECODER...] [--inputs N] [--seed S] [--short] [--replay-only] [--build-only]
# Long passes run 1,000,000 inputs a decoder; --short is CI's pass (3,000 inputs a decoder, seed 1).
# --build-only builds the fuzz tree's driver and stops (tools/test.sh builds it while the tests run;
# it leaves the x86_64 tree alone, whose tests may be running).
# MAROVEL_JOBS caps the build's parallel jobs on a shared machine (all cores by default).
# Failing inputs are written to build/x86_64-fuzz/failures/<decoder>/: a fix in the decoder, and
# the input kept in tests/fuzz/regressions/<decoder>/ (replayed first by every run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${MAROVEL_BUILD_ROOT:-$root/build}
args=(); inputs=1000000; decoders=; build_only=no
while [ $# -gt 0 ]; do
  case "$1" in
    --inputs) inputs=$2; shift 2 ;;
    --seed) args+=(--seed "$2"); shift 2 ;;
    --short) inputs=3000; args+=(--seed 1); shift ;;
    --replay-only) args+=(--replay-only); shift ;;
    --build-only) build_only=yes; shift ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 64 ;;
    *) decoders=${decoders:+$decoders,}$1; shift ;;
  esac
done
[ -n "$decoders" ] && args+=(--decoder "$decoders")

# Seeds come from the demo data the x86_64 build makes.
jobs=${MAROVEL_JOBS:-$(nproc)}
if [ $build_only = no ]; then
  "$root/tools/build.sh" x86_64 -j "$jobs" --target demo_data release_data >/dev/null
fi

deps=$("$root/tools/setup.sh" --prefix)/x86_64
build=$builds/x86_64-fuzz
cmake_args=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64.cmake" -DMAROVEL_DEPS="$deps"
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAROVEL_FUZZ=ON -DMAROVEL_WERROR=OFF)
if command -v ccache >/dev/null; then
  cmake_args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi
# Warnings are the test build's business (-Werror in CI there); this tree stays one configuration.
cmake -S "$root" -B "$build" "${cmake_args[@]}" >/dev/null
if ! out=$(cmake --build "$build" -j "$jobs" --target fuzz_driver 2>&1); then
  echo "$out" | grep -v "^\[" | tail -40; exit 1
fi
[ $build_only = yes ] && exit 0

# The driver shares the test build's Wine prefix.
MAROVEL_BUILD_DIR=$builds/x86_64 "$root/tools/wine-run.sh" "$build/tests/fuzz/fuzz_driver.exe" \
  --root "Z:$root" --data "Z:$builds/x86_64/demo" --out "Z:$build/failures" --inputs "$inputs" "${args[@]}"
