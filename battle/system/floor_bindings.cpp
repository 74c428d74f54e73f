// The floor script functions over the running battle.
#include "battle/system/floor_bindings.h"

#include <climits>
#include <cmath>

#include <lua.hpp>

#include "battle/system/env_presets.h"
#include "battle/system/floor_rows.h"
#include "battle/system/running_battle.h"
#include "battle/system/script_numbers.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "foundation/strings/string_cast.h"
#include "script/bind/binding_package.h"

namespace tovel::battle {

namespace {

int32_t int_arg(lua_State* L, int index, int32_t missing) { return script_int_arg(L, index, missing); }

int next_floor(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_NextFloor",
                    {ScriptArg::OptionalBoolean, ScriptArg::OptionalBoolean, ScriptArg::OptionalBoolean,
                     ScriptArg::OptionalBoolean});
    const bool first = lua_toboolean(L, 1) != 0, second = lua_toboolean(L, 2) != 0, third = lua_toboolean(L, 3) != 0;
    system_t* battle = running_system();
    const bool moved = battle ? battle->next_floor(first, second, third) : advance_floor(first, second, third, 0);
    lua_pushboolean(L, moved ? 1 : 0);
    return 1;
}

// (floor id or dungeon serial, detect, value, flag) -> the floor's serial, 0 when no floor has it.
int init_floor_binding(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_InitFloor",
                    {ScriptArg::Number, ScriptArg::OptionalBoolean, ScriptArg::OptionalNumber,
                     ScriptArg::OptionalBoolean});
    system_t* battle = running_system();
    const int32_t serial = init_floor(int_arg(L, 1, 0), lua_toboolean(L, 2) != 0, int_arg(L, 3, 0),
                                      lua_toboolean(L, 4) != 0, battle ? battle->debug_maze : 0);
    lua_pushnumber(L, lua_Number(serial));
    return 1;
}

// (floor row id; none: the running battle's floor) -> the terrain word of the row's environment
// for a row of a dungeon's floors (an id with one of bits 20-23), the row's id for any other row;
// 0 without a row.
int get_terrain(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_GetTerrain", {ScriptArg::OptionalNumber});
    const info::floorinf_t* row = nullptr;
    if (lua_isnoneornil(L, 1)) {
        if (const system_t* battle = running_system())
            row = battle->current_floor_row();
    } else {
        row = tables::btFloorMarovel.find(int_arg(L, 1, 0));
    }
    int32_t terrain = 0;
    if (row)
        terrain = (uint32_t(row->id) & 0x00F00000) ? env_preset_of(*row).terrain : row->id;
    lua_pushnumber(L, lua_Number(terrain));
    return 1;
}

int load_stratum(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_LoadStratum", {ScriptArg::OptionalBoolean});
    system_t* battle = running_system();
    lua_pushboolean(L, battle && battle->load_stratum(lua_toboolean(L, 1) != 0) ? 1 : 0);
    return 1;
}

int load_raw_stratum(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_LoadRawStratum", {ScriptArg::Number, ScriptArg::String, ScriptArg::OptionalBoolean});
    system_t* battle = running_system();
    size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    const std::string environment = name ? std::string(name, length) : std::string();
    const bool loaded = battle && battle->load_stratum_by_rank(0, int_arg(L, 1, 0), environment, 2, lua_toboolean(L, 3) != 0);
    lua_pushboolean(L, loaded ? 1 : 0);
    return 1;
}

// (x, y, direction) -> boolean: places the active party member (the smallest member when the
// active id is not one) with its companions.
int set_player(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_SetPlayer", {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    int32_t id = data::signed_value_at(0);
    const std::set<int32_t>& members = data::party_members().get();
    if (!members.count(id)) {
        if (members.empty()) {
            data::set_signed_value(0, 0);
            lua_pushboolean(L, 0);
            return 1;
        }
        id = *members.begin();
        data::set_signed_value(0, id);
    }
    system_t* battle = running_system();
    if (!battle) {
        lua_pushboolean(L, 0);
        return 1;
    }
    const int32_t x = int_arg(L, 1, INT_MIN), y = int_arg(L, 2, INT_MIN);
    const stratum::grid_point_t cell{x == INT_MIN ? INT_MIN : x + 2, y == INT_MIN ? INT_MIN : y + 2};
    const bool placed = battle->set_player(id, cell, int_arg(L, 3, -1), true).ok;
    if (placed)
        battle->place_party();
    lua_pushboolean(L, placed ? 1 : 0);
    return 1;
}

const ScriptFunction floor_functions[] = {
    {"_BTL_SetPlayer", set_player},
    {"_BTL_NextFloor", next_floor},
    {"_BTL_InitFloor", init_floor_binding},
    {"_BTL_LoadStratum", load_stratum},
    {"_BTL_GetTerrain", get_terrain},
    {"_BTL_LoadRawStratum", load_raw_stratum},
};

} // namespace

void open_floor_bindings(lua_State* state)
{
    RegisterBindingFunctions(state, floor_functions);
}

} // namespace tovel::battle
