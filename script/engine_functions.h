// The engine's own Lua C functions (registered at every engine start-up, after "_global").
#pragma once

struct lua_State;

void RegisterScriptFunctions(lua_State* state);
