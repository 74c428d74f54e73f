// STAND-IN until the engine's own Lua functions exist: registers only what the subsystems above
// the script engine added (the battle system's script extension).
#include "script/engine_functions.h"

#include <vector>

namespace {
std::vector<void (*)(lua_State*)>& registrars()
{
    static std::vector<void (*)(lua_State*)> list;
    return list;
}
} // namespace

void AddScriptFunctionRegistrar(void (*registrar)(lua_State*))
{
    for (auto r : registrars())
        if (r == registrar)
            return;
    registrars().push_back(registrar);
}

void RegisterScriptFunctions(lua_State* state)
{
    for (auto r : registrars())
        r(state);
}
