// STAND-IN until the engine's own Lua functions exist: registers nothing.
#include "script/engine_functions.h"

void RegisterScriptFunctions(lua_State*) {}
