// The operation guide's script functions: _BTL_SetOperationGuide fades a scene guide in or out,
// _BTL_GetInputKeyText reads one cell of the guide's table. The guides are also hidden when the
// game data are reset.
#include <cmath>
#include <limits>
#include <string>

#include <lua.hpp>

#include "battle_view/hud/guide.h"
#include "battle_view/hud/guide_text.h"
#include "data/game_data_chunk.h"
#include "foundation/strings/string_cast.h"
#include "script/bind/binding_package.h"

namespace tovel::Interface {

namespace {

using A = ScriptArg;

// A script number as a 32-bit integer: truncated; NaN and values out of range give the fallback.
std::int32_t to_int(lua_State* L, int index, std::int32_t fallback)
{
    if (lua_isnoneornil(L, index))
        return fallback;
    const double v = lua_tonumber(L, index);
    if (!std::isfinite(v) || v >= 2147483648.0 || v < -2147483648.0)
        return fallback;
    return std::int32_t(v);
}

double to_number(lua_State* L, int index, double fallback)
{
    return lua_isnoneornil(L, index) ? fallback : double(lua_tonumber(L, index));
}

// (show, vertical position = 0.55, fade time in seconds = at once)
int bind_set_operation_guide(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_SetOperationGuide", {A::Boolean, A::OptionalNumber, A::OptionalNumber});
    const bool show = lua_toboolean(L, 1) != 0;
    set_operation_guide(show, to_number(L, 2, std::numeric_limits<double>::quiet_NaN()), to_number(L, 3, 0.0));
    return 0;
}

// (row, column 0-3, combine 0-2 = 0, strip = false) -> text
int bind_get_input_key_text(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_GetInputKeyText", {A::Number, A::Number, A::OptionalNumber, A::OptionalBoolean});
    const shared_wstring text = guide_key_text(to_int(L, 1, 0), to_int(L, 2, 0), to_int(L, 3, 0),
                                               !lua_isnoneornil(L, 4) && lua_toboolean(L, 4) != 0);
    const auto u8 = to_u8string(std::wstring(text.view()));
    lua_pushlstring(L, reinterpret_cast<const char*>(u8.c_str()), size_t(u8.length()));
    return 1;
}

const ScriptFunction guide_functions[] = {
    {"_BTL_SetOperationGuide", bind_set_operation_guide},
    {"_BTL_GetInputKeyText", bind_get_input_key_text},
};

} // namespace

void open_guide_bindings(lua_State* L) { RegisterBindingFunctions(L, guide_functions); }

void install_guide_bindings()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    AddBindingDomain(open_guide_bindings);
    data::add_game_data_reset_hook(&reset_operation_guide, data::reset_step::operation_guide);
}

} // namespace tovel::Interface
