#!/usr/bin/env bash
# Builds the third-party libraries for both Windows targets from Debian's source packages into
# the dependency cache. Called by tools/setup.sh, which names the cache folder by this file's
# content and the toolchain files, so any change here rebuilds them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$MAROVEL_DEPS_DIR
key=$MAROVEL_DEPS_KEY
cache=$MAROVEL_CACHE_DIR
say() { printf '== %s\n' "$*"; }

if [ -f "$deps/.done" ]; then
  say "dependencies up to date in $deps"
  exit 0
fi

say "building dependencies into $deps"
work="$cache/work-$key"
rm -rf "$work" "$deps"
mkdir -p "$work/src"
jobs=$(nproc)

(cd "$work/src" && apt-get source -q lua5.1 libogg libvorbis benchmark >/dev/null 2>&1) || {
  (cd "$work/src" && apt-get update -q >/dev/null && apt-get source -q lua5.1 libogg libvorbis benchmark >/dev/null)
}
lua_src=$(ls -d "$work"/src/lua5.1-*/)
ogg_src=$(ls -d "$work"/src/libogg-*/)
vorbis_src=$(ls -d "$work"/src/libvorbis-*/)
bench_src=$(ls -d "$work"/src/benchmark-*/)

# Lua's API keeps C linkage while the library itself is compiled as C++, so a script error
# throws and unwinds the C++ frames between lua_error and lua_pcall.
sed -i 's|^#define LUA_API\t\textern$|#ifdef __cplusplus\n#define LUA_API\t\textern "C"\n#else\n#define LUA_API\t\textern\n#endif|' "$lua_src/src/luaconf.h"
grep -q 'extern "C"' "$lua_src/src/luaconf.h" || { echo "setup: could not patch luaconf.h" >&2; exit 1; }

build_target() {
  local arch=$1 triple=$2
  local prefix="$deps/$arch" b="$work/build-$arch"
  local tc="$root/cmake/toolchain-$arch.cmake"
  mkdir -p "$prefix/include" "$prefix/lib" "$b"
  local cxx="$triple-g++-posix"
  local flags="-O2"
  [ "$arch" = i686 ] && flags="$flags -msse2 -mfpmath=sse"

  # Lua 5.1 as C++
  mkdir -p "$b/lua"
  local objs=()
  for f in lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring \
           ltable ltm lundump lvm lzio lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib \
           loadlib linit; do
    "$cxx" -x c++ $flags -w -c "$lua_src/src/$f.c" -o "$b/lua/$f.o" &
    objs+=("$b/lua/$f.o")
  done
  wait
  rm -f "$prefix/lib/liblua5.1.a"
  "$triple-ar" rcs "$prefix/lib/liblua5.1.a" "${objs[@]}"
  mkdir -p "$prefix/include/lua5.1"
  cp "$lua_src"/src/{lua.h,luaconf.h,lualib.h,lauxlib.h} "$lua_src/etc/lua.hpp" "$prefix/include/lua5.1/"

  local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_INSTALL_PREFIX="$prefix" -DMAROVEL_DEPS="$prefix" -DBUILD_SHARED_LIBS=OFF
                -DCMAKE_POLICY_DEFAULT_CMP0077=NEW -Wno-dev)
  cmake -S "$ogg_src" -B "$b/ogg" "${common[@]}" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$b/ogg" -j "$jobs" >/dev/null && cmake --install "$b/ogg" >/dev/null
  cmake -S "$vorbis_src" -B "$b/vorbis" "${common[@]}" -DOGG_ROOT="$prefix" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$b/vorbis" -j "$jobs" >/dev/null && cmake --install "$b/vorbis" >/dev/null
  cmake -S /usr/src/googletest -B "$b/gtest" "${common[@]}" -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON >/dev/null
  cmake --build "$b/gtest" -j "$jobs" >/dev/null && cmake --install "$b/gtest" >/dev/null
  cmake -S "$bench_src" -B "$b/bench" "${common[@]}" -DBENCHMARK_ENABLE_TESTING=OFF \
        -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON >/dev/null
  cmake --build "$b/bench" -j "$jobs" >/dev/null && cmake --install "$b/bench" >/dev/null
  say "  $arch done"
}

build_target x86_64 x86_64-w64-mingw32 > "$work/x86_64.log" 2>&1 &
p1=$!
build_target i686 i686-w64-mingw32 > "$work/i686.log" 2>&1 &
p2=$!
ok=yes
wait $p1 || { ok=no; tail -30 "$work/x86_64.log" >&2; }
wait $p2 || { ok=no; tail -30 "$work/i686.log" >&2; }
[ $ok = yes ] || { echo "setup: dependency build failed (logs in $work)" >&2; exit 1; }
touch "$deps/.done"
# Older dependency builds are of no further use.
find "$cache" -maxdepth 1 -name 'deps-*' ! -name "deps-$key" -exec rm -rf {} +
find "$cache" -maxdepth 1 -name 'work-*' -exec rm -rf {} +
say "dependencies ready"
