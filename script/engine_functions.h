// The engine's own Lua C functions (registered at every engine start-up, after "_global").
#pragma once

struct lua_State;

void RegisterScriptFunctions(lua_State* state);

// Subsystems above the script engine (the battle system's script extension) add their
// registration here at start-up; RegisterScriptFunctions runs each once per new state.
void AddScriptFunctionRegistrar(void (*registrar)(lua_State* state));
