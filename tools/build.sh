#!/usr/bin/env bash
# Configures and builds one target into build/<arch> (x86_64: tests and tools; i686: shipping).
#   tools/build.sh [x86_64|i686] [cmake --build arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-x86_64}; shift || true
deps=$("$root/tools/setup.sh" --prefix)/$arch
[ -f "$deps/lib/liblua5.1.a" ] || { echo "build: dependencies missing; run tools/setup.sh" >&2; exit 1; }
build=${MAROVEL_BUILD_ROOT:-$root/build}/$arch
args=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" -DMAROVEL_DEPS="$deps"
      -DCMAKE_BUILD_TYPE=${MAROVEL_BUILD_TYPE:-RelWithDebInfo})
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Clones in other folders (CI) share the cache.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi
# Warnings fail the build everywhere, as in CI: the same compiler flags let CI's clone reuse the
# compiler cache this machine filled (MAROVEL_WERROR=OFF for a compiler that warns anew).
args+=(-DMAROVEL_WERROR=${MAROVEL_WERROR:-ON})
if [ "$arch" = i686 ]; then args+=(-DMAROVEL_TESTS=OFF -DMAROVEL_BENCH=OFF); fi
# Configure every time: it is quick, and it picks up new subsystem folders.
cmake -S "$root" -B "$build" "${args[@]}" >/dev/null
# MAROVEL_JOBS caps the parallel jobs on a shared machine (all cores by default).
cmake --build "$build" -j "${MAROVEL_JOBS:-$(nproc)}" "$@"
