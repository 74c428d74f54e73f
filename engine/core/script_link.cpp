// The engine's link to the scenario script engine.
#include "engine/core/script_link.h"

#include <cwctype>

#include "script/LuaScript.h"
#include "script/script_engine.h"
#include "script/script_frames.h"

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

namespace tovel::core {
namespace {

// Debug scenes that start battles for testing; the battle belongs to the scene below them. Frame
// names carry no extension.
bool is_test_script(const std::wstring& name)
{
    std::wstring base = name;
    for (wchar_t& c : base)
        c = wchar_t(std::towlower(c));
    return base == L"test" || base == L"battle_test";
}

} // namespace

std::wstring current_script_name()
{
    std::wstring name, top;
    for (int n = 0; GetScriptFrameName(n, name); ++n) {
        if (n == 0)
            top = name;
        if (!is_test_script(name))
            return name;
    }
    return top;
}

shared_wstring current_script_path()
{
    const std::wstring name = current_script_name();
    if (name.empty())
        return shared_wstring();
    return make_shared_wstring(ScriptPath(name));
}

} // namespace tovel::core
