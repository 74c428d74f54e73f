// The cost of a script function called through the binding package (guard, argument checks)
// against its baseline, a bare Lua C function doing the same work (the same variable lookup), and
// a call into a script by name.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "script/LuaScript.h"
#include "script/bind/binding_package.h"
#include "script/script_engine.h"

namespace {

int bare_get_var(lua_State* L)
{
    lua_pushnumber(L, Script::GetVar(lua_tostring(L, 1)));
    return 1;
}

// A loop of 1000 calls of `function` from Lua, so the Lua side of the loop is in both.
void run_calls(benchmark::State& state, const char* function)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    OpenBindingPackage(L);
    lua_register(L, "BareGetVar", bare_get_var);
    Script::SetVar("Gold", 120);
    const std::string source = std::string("local f = ") + function +
                               "\nreturn function() for i = 1, 1000 do f('Gold') end end";
    luaL_dostring(L, source.c_str());
    lua_setglobal(L, "loop");
    for (auto _ : state) {
        lua_getglobal(L, "loop");
        lua_call(L, 0, 0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    lua_close(L);
    Script::Vars().clear();
}

// Measured with tools/bench.sh under Wine on a busy 8-core machine: 1.1x to 2.5x its baseline
// over three runs (16 to 46 ns more a call; the ratio moves with the machine's load). The binding
// does the same lookup as its baseline; what it adds is its argument check (CheckScriptArgs: the
// count and type of every argument, for the error report that names the function) and reading
// the text through text_arg.
void BM_BindingCall(benchmark::State& state) { run_calls(state, "GetVar"); }
void BM_BindingCall_Baseline(benchmark::State& state) { run_calls(state, "BareGetVar"); }

void BM_CallScriptFunctionByName(benchmark::State& state)
{
    Script::ResetEngineState();
    Script::Initialize();
    ScriptContext* c = GetScriptContext();
    const char source[] = "function answer(x) return x + 1 end";
    RunScriptBuffer(c->state, c->error_handler, source, sizeof source - 1, L"bench");
    ScriptValues args, results;
    args.AddNumber(41);
    for (auto _ : state) {
        results.clear();
        CallScriptFunction(c->state, c->error_handler, "answer", &results, 1, &args);
        benchmark::DoNotOptimize(results);
    }
    Script::ResetEngineState();
}

} // namespace

BENCHMARK(BM_BindingCall);
BENCHMARK(BM_BindingCall_Baseline);
BENCHMARK(BM_CallScriptFunctionByName);

BENCHMARK_MAIN();
