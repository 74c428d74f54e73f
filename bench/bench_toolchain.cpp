// Baselines of the toolchain: compression and Lua calls, against which the game's own costs read.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <lua.hpp>
#include <zlib.h>

// Times zlib's compress on about 64 KiB of numbered lines, and one call from C++ into a small Lua
// function; the input and the Lua state are made once, outside the timed loops.
static void BM_ZlibCompress64K(benchmark::State& state)
{
    std::string text;
    // 7919 shares no factor with 1000, so the numbers go through all thousand values before they
    // repeat: 0, 919, 838, 757 and so on.
    for (int i = 0; text.size() < 65536; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
    std::vector<Bytef> out(compressBound(static_cast<uLong>(text.size())));
    for (auto _ : state) {
        // compress reads the buffer's capacity from size and writes the compressed length back, so
        // it is set again for each pass.
        uLongf size = static_cast<uLongf>(out.size());
        compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ZlibCompress64K);

static void BM_LuaCallAdd(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_dostring(L, "function add(a, b) return a + b end");
    for (auto _ : state) {
        lua_getglobal(L, "add");
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 2);
        lua_call(L, 2, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        // Takes the result off, or the Lua stack would grow by one value an iteration.
        lua_pop(L, 1);
    }
    lua_close(L);
}
BENCHMARK(BM_LuaCallAdd);

BENCHMARK_MAIN();
