// The battle script functions of the binding package: creating, running and releasing a battle,
// its switches and the queries of the running battle. Each checks its arguments (a wrong type is
// the binding error that names the function) and treats a missing battle as none.
#include <climits>
#include <cmath>
#include <string>

#include <lua.hpp>

#include "battle/system/active_player.h"
#include "battle_view/system/battle_io.h"
#include "battle_view/system/battle_play.h"
#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "foundation/strings/string_cast.h"
#include "script/bind/binding_package.h"

namespace tovel::battle {

namespace {

using A = ScriptArg;

// Only a missing or nil argument takes the fallback; an explicit false stays false even when the
// fallback is true.
bool optional_boolean(lua_State* L, int index, bool fallback)
{
    return lua_isnoneornil(L, index) ? fallback : lua_toboolean(L, index) != 0;
}

// A script number as a 32-bit integer: truncated; NaN and values out of range give 0.
int32_t to_int(lua_State* L, int index)
{
    // `lua_tonumber` answers 0 for a missing or nil argument, so an omitted optional number reads
    // as 0 unless the caller tests for it first.
    const double v = lua_tonumber(L, index);
    // The range is checked before the cast, because converting a double that does not fit is
    // undefined in C++. So 2147483647.5 gives 2147483647, while 2147483648 gives 0.
    if (!std::isfinite(v) || v >= 2147483648.0 || v < -2147483648.0)
        return 0;
    return int32_t(v);
}

// The returned 1 tells Lua how many results are on the stack; bindings that return 0 give the
// script nothing.
int push_boolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int push_text(lua_State* L, const shared_wstring& text)
{
    // Empty text reaches the script as nil, so a script can test for a missing name directly. That
    // still counts as one result.
    if (text.empty()) {
        lua_pushnil(L);
        return 1;
    }
    const auto u8 = to_u8string(std::wstring(text.view()));
    // The length is passed along, so the text is not cut at an embedded zero. Lua makes its own
    // copy, so `u8` may go afterwards.
    lua_pushlstring(L, reinterpret_cast<const char*>(u8.c_str()), size_t(u8.length()));
    return 1;
}

int bind_initialize(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_Initialize", {A::OptionalBoolean});
    return push_boolean(L, initialize(optional_boolean(L, 1, false), true));
}

int bind_initialized(lua_State* L)
{
    CheckScriptArgs(L, "BTL_Initialized", {A::OptionalBoolean});
    const bool save = optional_boolean(L, 1, false);
    // The running battle is told first. The dirty mark that follows is made with or without a
    // battle, and the script's flag goes into its first argument.
    if (system_t* battle = running_system())
        battle->on_initialized();
    mark_battle_dirty(save, false, true);
    return 0;
}

int bind_run(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_Run", {});
    return push_boolean(L, run());
}

int bind_release(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_Release", {});
    clear_backup();
    return 0;
}

int bind_set_visible(lua_State* L)
{
    CheckScriptArgs(L, "BTL_SetVisible", {A::OptionalBoolean});
    // A call without an argument passes false, the same as an explicit false.
    set_visible(optional_boolean(L, 1, false));
    return 0;
}

int bind_set_active(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_SetActive", {A::Boolean, A::OptionalBoolean});
    set_active(optional_boolean(L, 1, false), optional_boolean(L, 2, false));
    return 0;
}

int bind_get_floor_name(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_GetFloorName", {A::Number});
    // A number that does not fit 32 bits asks for floor 0, and an empty name comes back as nil.
    return push_text(L, floor_name(to_int(L, 1)));
}

int bind_get_floor_name_ex(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_GetFloorNameEx", {A::Number});
    return push_text(L, floor_name_ex(to_int(L, 1)));
}

int bind_find_entry_floor(lua_State* L)
{
    CheckScriptArgs(L, "BTL_FindEntryFloorSerial", {A::Number});
    lua_pushnumber(L, find_entry_floor_id(to_int(L, 1)));
    return 1;
}

int bind_opposite_dir(lua_State* L)
{
    CheckScriptArgs(L, "_Btl_GetOppositeDir", {A::Number, A::Number, A::OptionalNumber});
    // The third argument has no default of its own: when omitted it arrives as 0.
    lua_pushnumber(L, opposite_direction(to_int(L, 1), to_int(L, 2), to_int(L, 3)));
    return 1;
}

int bind_add_any_unit(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_AddAnyUnit", {A::Number, A::Number, A::Number, A::OptionalNumber, A::OptionalNumber,
                                           A::OptionalNumber});
    // Omitted values are told apart from 0 here: the direction becomes 8 and the level INT_MIN,
    // while an omitted sixth argument is simply 0. A script that passes -2147483648 as the level
    // gets the same call as one that leaves it out.
    const int32_t direction = lua_isnoneornil(L, 4) ? 8 : to_int(L, 4);
    const int32_t level = lua_isnoneornil(L, 5) ? INT_MIN : to_int(L, 5);
    lua_pushnumber(L, add_any_unit(to_int(L, 1), to_int(L, 2), to_int(L, 3), direction, level, to_int(L, 6)));
    return 1;
}

int bind_add_select_item(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_AddSelectItem", {A::OptionalNumber, A::OptionalNumber});
    // Each coordinate defaults on its own, so a script may give x and leave y at INT_MIN. An
    // explicit 0 stays a real coordinate.
    const int32_t x = lua_isnoneornil(L, 1) ? INT_MIN : to_int(L, 1);
    const int32_t y = lua_isnoneornil(L, 2) ? INT_MIN : to_int(L, 2);
    lua_pushnumber(L, add_select_item(x, y));
    return 1;
}

int bind_on_change_mp(lua_State* L)
{
    CheckScriptArgs(L, "BTL_OnChangeMP", {A::Number});
    // The party's MP changes even when no battle runs. The gauge refresh needs a battle and comes
    // second, so that it follows the change.
    change_party_mp(to_int(L, 1));
    if (system_t* battle = running_system())
        refresh_mp_gauge(*battle);
    return 0;
}

int bind_set_active_player(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_SetActivePlayer", {A::Number});
    // The script learns only whether the change was done; the two functions below return the
    // resulting id instead.
    return push_boolean(L, set_active_player(to_int(L, 1)).done);
}

int bind_next_active_player(lua_State* L)
{
    CheckScriptArgs(L, "BTL_NextActivePlayer", {});
    lua_pushnumber(L, next_active_player().id);
    return 1;
}

int bind_prev_active_player(lua_State* L)
{
    CheckScriptArgs(L, "BTL_PrevActivePlayer", {});
    lua_pushnumber(L, previous_active_player().id);
    return 1;
}

int bind_disable_save(lua_State* L)
{
    CheckScriptArgs(L, "BTL_DisableSave", {});
    // The switch lives in the battle object, so without a running battle the call leaves no trace
    // for a later one. No binding here turns it off again.
    if (system_t* battle = running_system())
        battle->save_disabled = true;
    return 0;
}

int bind_finish_asap(lua_State* L)
{
    CheckScriptArgs(L, "BTL_FinishAsSoonAsPossible", {});
    // Only raises a flag, which BTL_IsFinishAsSoonAsPossible reads back; nothing is ended within
    // this call.
    if (system_t* battle = running_system())
        battle->finish_asap = true;
    return 0;
}

int bind_reserve_mutant(lua_State* L)
{
    CheckScriptArgs(L, "BTL_ReserveMutant", {});
    if (system_t* battle = running_system())
        battle->reserve_mutant();
    return 0;
}

int bind_latest_result(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetLatestResult", {});
    // This and the next three queries read the stored latest result instead of the running battle,
    // so they need no battle to answer.
    lua_pushnumber(L, data::latest_result().get().result);
    return 1;
}

int bind_latest_value(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetLatestValue", {});
    lua_pushnumber(L, data::latest_result().get().value);
    return 1;
}

int bind_latest_flags(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetLatestFlags", {});
    lua_pushnumber(L, double(data::latest_result().get().flags));
    return 1;
}

int bind_boss_alive(lua_State* L)
{
    CheckScriptArgs(L, "BTL_IsBossAlive", {});
    return push_boolean(L, data::latest_result().get().boss_alive);
}

// The running floor's weather word, or 0 without a battle, which makes all three queries below
// answer false.
uint32_t weather()
{
    system_t* battle = running_system();
    return battle ? battle->floor_weather : 0;
}

int bind_rain_floor(lua_State* L)
{
    CheckScriptArgs(L, "BTL_IsRainFloor", {});
    // The low byte is compared as a whole number, not bit by bit: 0x401 counts as rain, but a low
    // byte of 3 is neither rain nor snow.
    return push_boolean(L, (weather() & 0xFF) == 1);
}

int bind_snow_floor(lua_State* L)
{
    CheckScriptArgs(L, "BTL_IsSnowFloor", {});
    return push_boolean(L, (weather() & 0xFF) == 2);
}

int bind_accel_hungry(lua_State* L)
{
    CheckScriptArgs(L, "BTL_IsAccelHungry", {});
    // This is a separate bit above the low byte, so it can hold together with rain or snow: 0x402
    // answers true both here and for snow.
    return push_boolean(L, (weather() & 0x400) != 0);
}

int bind_stop_the_world(lua_State* L)
{
    CheckScriptArgs(L, "BTL_IsStopTheWorld", {});
    system_t* battle = running_system();
    // The null test comes first and stops the expression, so a missing battle answers false
    // without being read.
    return push_boolean(L, battle && battle->battle_state.stw.has_value());
}

int bind_finish_asap_query(lua_State* L)
{
    CheckScriptArgs(L, "BTL_IsFinishAsSoonAsPossible", {});
    system_t* battle = running_system();
    return push_boolean(L, battle && battle->finish_asap);
}

// The names under which scripts call the functions. Each function repeats its name in its own
// argument check for the error text, so a rename has to change both places.
const ScriptFunction battle_functions[] = {
    {"_BTL_Initialize", bind_initialize},
    {"BTL_Initialized", bind_initialized},
    {"_BTL_Run", bind_run},
    {"_BTL_Release", bind_release},
    {"BTL_SetVisible", bind_set_visible},
    {"_BTL_SetActive", bind_set_active},
    {"_BTL_GetFloorName", bind_get_floor_name},
    {"_BTL_GetFloorNameEx", bind_get_floor_name_ex},
    {"BTL_FindEntryFloorSerial", bind_find_entry_floor},
    {"_Btl_GetOppositeDir", bind_opposite_dir},
    {"_BTL_AddAnyUnit", bind_add_any_unit},
    {"_BTL_AddSelectItem", bind_add_select_item},
    {"BTL_OnChangeMP", bind_on_change_mp},
    {"_BTL_SetActivePlayer", bind_set_active_player},
    {"BTL_NextActivePlayer", bind_next_active_player},
    {"BTL_PrevActivePlayer", bind_prev_active_player},
    {"BTL_DisableSave", bind_disable_save},
    {"BTL_FinishAsSoonAsPossible", bind_finish_asap},
    {"BTL_IsFinishAsSoonAsPossible", bind_finish_asap_query},
    {"BTL_ReserveMutant", bind_reserve_mutant},
    {"BTL_GetLatestResult", bind_latest_result},
    {"BTL_GetLatestValue", bind_latest_value},
    {"BTL_GetLatestFlags", bind_latest_flags},
    {"BTL_IsBossAlive", bind_boss_alive},
    {"BTL_IsRainFloor", bind_rain_floor},
    {"BTL_IsSnowFloor", bind_snow_floor},
    {"BTL_IsAccelHungry", bind_accel_hungry},
    {"BTL_IsStopTheWorld", bind_stop_the_world},
};

void open_battle_bindings(lua_State* L)
{
    RegisterBindingFunctions(L, battle_functions);
}

} // namespace

// Both are declared here by hand, not through a header, so a changed parameter list at the
// definition would show up only when linking.
void install_view_maker();
void install_battle_restore();

// A repeated call runs the three installers again but adds the binding domain only the first time,
// since the static flag lasts as long as the process. The functions reach a Lua state when
// `open_battle_bindings` is called with it.
void install_battle_play()
{
    install_view_maker();
    install_battle_restore();
    install_battle_io();
    static bool added = false;
    if (!added) {
        AddBindingDomain(open_battle_bindings);
        added = true;
    }
}

} // namespace tovel::battle
