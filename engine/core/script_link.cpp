// The engine's link to the scenario script engine.
#include "engine/core/script_link.h"

#include "script/LuaScript.h"
#include "script/script_engine.h"

namespace tovel::core::script_link {

bool call_script(const std::wstring& script_name, const std::string& label)
{
    return CallScript(ScriptPath(script_name), label.c_str()) != 0;
}

lua_State* lua_state()
{
    ScriptContext* context = GetScriptContext();
    return context ? context->state : nullptr;
}

} // namespace tovel::core::script_link
