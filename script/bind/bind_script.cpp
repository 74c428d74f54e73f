// Script functions of the script engine itself: variables, includes, labels and frames, the
// restart request and the cancel label of the script process.
#include "script/bind/binding_package.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <string>

#include "script/LuaScript.h"
#include "script/host/host_services_local.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script/script_log.h"
#include "script/script_process.h"

namespace {

// tolua++ lets nil pass as a string; it reads as the empty text.
std::string text_arg(lua_State* L, int index)
{
    // The length comes from Lua, so text with zero bytes inside is kept whole. A number is
    // converted to text in place on the stack.
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

std::wstring script_path_arg(lua_State* L, int index)
{
    return ScriptPath(script_host::utf8_to_wide(text_arg(L, index)));
}

// A number as the signed 32-bit value the variables keep (its low 32 bits once truncated).
int32_t to_int32(lua_Number value)
{
    // NaN and the infinities have no low 32 bits, and casting them would be undefined; they become
    // 0.
    if (!std::isfinite(value)) return 0;
    // Wraps instead of clamping: 3000000000 ends as -1294967296, and 4294967301 ends as 5.
    double r = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign of its input, and a negative double must not be cast to unsigned. -1.5
    // truncates to -1, becomes 4294967295 here and ends as -1.
    if (r < 0) r += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(r));
}

int bind_GetVar(lua_State* L)
{
    // A mismatch leaves through a Lua error, so the lines after the check can rely on the argument
    // count and kinds.
    CheckScriptArgs(L, "GetVar", {ScriptArg::String});
    lua_pushnumber(L, Script::GetVar(text_arg(L, 1)));
    return 1;
}

int bind_GetVarF(lua_State* L)
{
    CheckScriptArgs(L, "GetVarF", {ScriptArg::String});
    lua_pushnumber(L, Script::GetVarF(text_arg(L, 1)));
    return 1;
}

int bind_SetVar(lua_State* L)
{
    CheckScriptArgs(L, "SetVar", {ScriptArg::String, ScriptArg::Number});
    // Numeric text such as "12" also passes the Number check, and lua_tonumber converts it.
    Script::SetVar(text_arg(L, 1), to_int32(lua_tonumber(L, 2)));
    return 0;
}

int bind_SetVarF(lua_State* L)
{
    CheckScriptArgs(L, "SetVarF", {ScriptArg::String, ScriptArg::Number});
    // Unlike SetVar, the number is handed over without truncation or wrapping.
    Script::SetVarF(text_arg(L, 1), lua_tonumber(L, 2));
    return 0;
}

int bind_include(lua_State* L)
{
    CheckScriptArgs(L, "_include", {ScriptArg::String});
    ScriptContext* context = GetScriptContext();
    // Without a current context nothing is loaded and the script gets false.
    lua_pushboolean(L, context && LoadScript(*context, script_path_arg(L, 1)));
    return 1;
}

// (script or nil for the current one, label)
int bind_is_exist_label(lua_State* L)
{
    // The String check accepts nil but not a missing argument, so the current script has to be
    // asked for with an explicit nil.
    CheckScriptArgs(L, "_is_exist_label", {ScriptArg::String, ScriptArg::String});
    ScriptContext* context = GetScriptContext();
    bool found = false;
    if (context) {
        const std::string label = text_arg(L, 2);
        // Tested before any conversion, since text_arg would turn nil into an empty name.
        if (lua_isnil(L, 1)) {
            found = HasScriptLabel(*context, nullptr, label.c_str());
        } else {
            found = HasScriptLabel(*context, script_path_arg(L, 1).c_str(), label.c_str());
        }
    }
    lua_pushboolean(L, found);
    return 1;
}

int bind_branch(lua_State* L)
{
    CheckScriptArgs(L, "_branch", {ScriptArg::String});
    ScriptContext* context = GetScriptContext();
    lua_pushboolean(L, context && JumpScript(*context, text_arg(L, 1).c_str()));
    return 1;
}

int bind_DispCallStack(lua_State* L)
{
    CheckScriptArgs(L, "_DispCallStack", {});
    // With no context the separator line is left out too.
    if (ScriptContext* context = GetScriptContext()) {
        DumpScriptCallStack(*context);
        ScriptLogLine(L"--");
    }
    return 0;
}

// (script, label) -> 1 when the script was found
int call_script(lua_State* L, const char* function)
{
    CheckScriptArgs(L, function, {ScriptArg::String, ScriptArg::String});
    const std::string label = text_arg(L, 2);
    // Pushed as a number, and 0 counts as true in Lua: a script has to compare the result instead
    // of testing it directly.
    lua_pushnumber(L, CallScript(script_path_arg(L, 1), label.c_str()));
    return 1;
}

// Same behaviour as _MeCall; the name only changes the error report.
int bind_CallVisual(lua_State* L) { return call_script(L, "_CallVisual"); }
int bind_MeCall(lua_State* L) { return call_script(L, "_MeCall"); }

int bind_AddMemoryVerName(lua_State* L)
{
    CheckScriptArgs(L, "_AddMemoryVerName", {ScriptArg::String});
    AddMemoryVarName(text_arg(L, 1));
    return 0;
}

int bind_FromStartScript(lua_State* L)
{
    CheckScriptArgs(L, "_FromStartScript", {});
    RequestScriptRestart();
    return 0;
}

int bind_SetCancelLabel(lua_State* L)
{
    CheckScriptArgs(L, "_SetCancelLabel", {ScriptArg::OptionalString});
    // A missing argument and nil both arrive as the empty text.
    const std::string label = text_arg(L, 1);
    SetScriptCancelLabel(label.c_str());
    return 0;
}

int bind_GetCancelLabel(lua_State* L)
{
    CheckScriptArgs(L, "_GetCancelLabel", {});
    std::string label;
    if (GetScriptCancelLabel(label)) {
        lua_pushlstring(L, label.data(), label.size());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int bind_IsCancelInput(lua_State* L)
{
    CheckScriptArgs(L, "_IsCancelInput", {});
    lua_pushboolean(L, IsScriptCancelInput());
    return 1;
}

const ScriptFunction kScriptFunctions[] = {
    {"GetVar", bind_GetVar},
    {"GetVarF", bind_GetVarF},
    {"SetVar", bind_SetVar},
    {"SetVarF", bind_SetVarF},
    {"_include", bind_include},
    {"_is_exist_label", bind_is_exist_label},
    {"_branch", bind_branch},
    {"_DispCallStack", bind_DispCallStack},
    {"_CallVisual", bind_CallVisual},
    {"_MeCall", bind_MeCall},
    {"_AddMemoryVerName", bind_AddMemoryVerName},
    {"_FromStartScript", bind_FromStartScript},
    {"_SetCancelLabel", bind_SetCancelLabel},
    {"_GetCancelLabel", bind_GetCancelLabel},
    {"_IsCancelInput", bind_IsCancelInput},
};
// An entry added to or dropped from the table stops the build until this count follows.
static_assert(std::size(kScriptFunctions) == 15, "one entry a script function of the engine");

} // namespace

void OpenScriptBindings(lua_State* state) { RegisterBindingFunctions(state, kScriptFunctions); }
