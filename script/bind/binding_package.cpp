// The binding package: the list of binding domains, registration and argument checks.
#include "script/bind/binding_package.h"

#include <lua.hpp>

#include <tolua++.h>

#include "script/script_local.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the binding held in upvalue 1; a C++ exception becomes a Lua error here, before it could
// reach the protected call.
int guarded_binding(lua_State* L)
{
    auto function = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    // Called directly, not through Lua, so the binding sees the script's own arguments from index
    // 1 up.
    return RunGuarded(L, [&] { return function(L); });
}

bool test_arg(lua_State* L, int index, ScriptArg kind, tolua_Error* err)
{
    switch (kind) {
    case ScriptArg::Number: return tolua_isnumber(L, index, 0, err);
    case ScriptArg::String: return tolua_isstring(L, index, 0, err);
    case ScriptArg::Boolean: return tolua_isboolean(L, index, 0, err);
    case ScriptArg::Table: return tolua_istable(L, index, 0, err);
    case ScriptArg::Value: return tolua_isvalue(L, index, 0, err);
    // The 1 lets a missing argument pass; an explicit nil still fails for OptionalNumber, while
    // OptionalString and OptionalBoolean accept it.
    case ScriptArg::OptionalNumber: return tolua_isnumber(L, index, 1, err);
    case ScriptArg::OptionalString: return tolua_isstring(L, index, 1, err);
    case ScriptArg::OptionalBoolean: return tolua_isboolean(L, index, 1, err);
    }
    return false;
}

std::vector<void (*)(lua_State*)>& added_domains()
{
    // Built on first use, so a domain can be added even during static initialisation of another
    // source file.
    static std::vector<void (*)(lua_State*)> domains;
    return domains;
}

} // namespace

void OpenBindingPackage(lua_State* state)
{
    tolua_open(state);
    OpenScriptBindings(state);
    OpenShellBindings(state);
    OpenDataBindings(state);
    // Added domains come last, so a global they set replaces a built-in of the same name. An
    // opener must not add a new domain, as growing the vector would invalidate this loop.
    for (auto open : added_domains())
        open(state);
}

void AddBindingDomain(void (*open)(lua_State* state))
{
    if (open && std::find(added_domains().begin(), added_domains().end(), open) == added_domains().end())
        added_domains().push_back(open);
}

void RegisterBindingFunctions(lua_State* state, std::span<const ScriptFunction> functions)
{
    for (const ScriptFunction& f : functions) {
        lua_pushlightuserdata(state, reinterpret_cast<void*>(f.function));
        lua_pushcclosure(state, guarded_binding, 1);
        lua_setglobal(state, f.name);
    }
}

void CheckScriptArgs(lua_State* state, const char* function, std::initializer_list<ScriptArg> kinds)
{
    tolua_Error err{};
    int index = 1;
    for (ScriptArg kind : kinds) {
        if (!test_arg(state, index, kind, &err)) break;
        ++index;
    }
    // index gets past the last kind only when every test passed; otherwise err keeps the failed
    // argument. With two kinds and a third value given, index is 3 and the extra value is reported
    // against '[no object]'.
    if (index == static_cast<int>(kinds.size()) + 1 && tolua_isnoobj(state, index, &err)) return;
    // tolua_error takes the leading "#f" as a request to add the argument's number and types, and
    // strips it.
    const std::string message = std::string("#ferror in function '") + function + "'.";
    tolua_error(state, message.c_str(), &err);
}
