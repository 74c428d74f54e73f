// The battle system's script extension (the least the scenario needs until the battle system's
// own script functions arrive).
#include "battle/system/btl_lua_ext.h"

#include <lua.hpp>

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/script_items.h"
#include "data/party_ops.h"

namespace tovel::battle {

namespace {

const luaL_Reg extension_functions[] = {
    {"BTL_GetZakoLevel", data::placeholder_two_zeros},
    {"_BTL_GetDungeonReminiscences", data::placeholder_two_zeros},
    {"_BTL_GetReminiscenceNumbers", data::placeholder_empty_table},
    {"BTL_AddValet", data::lua_add_valet},
    {"BTL_ResetDisableZako", data::lua_no_result},
    {"BTL_GetCannotImportItems", data::lua_no_result},
};
static_assert(sizeof(extension_functions) / sizeof(extension_functions[0]) == 6);

// "_BTL_CarryEnemy" (unit id) -> boolean: the selected item goes to the enemy with the id.
int lua_carry_enemy(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TNUMBER)
        return luaL_error(L, "error in function '_BTL_CarryEnemy'.\n     argument #1 is '%s'; 'number' expected.\n",
                          luaL_typename(L, 1));
    const int32_t id = int32_t(lua_tointeger(L, 1));
    system_t* battle = running_system();
    const bool carried = battle && carry_selected_item(*battle, id);
    lua_settop(L, 0);
    lua_pushboolean(L, carried ? 1 : 0);
    return 1;
}

} // namespace

bool carry_selected_item(system_t& battle, int32_t unit_id)
{
    auto enemy = std::dynamic_pointer_cast<unit::enemy_unit_t>(battle.unit_by_id(unit_id, true));
    const data::item_t* selected = data::selected_container_entry();
    if (!enemy || !selected || selected->id == 0)
        return false;
    enemy->add_item(*selected);
    data::clear_item_selection();
    return true;
}

void register_btl_lua_ext(lua_State* state)
{
    for (const luaL_Reg& f : extension_functions)
        lua_register(state, f.name, f.func);
    lua_register(state, "_BTL_CarryEnemy", lua_carry_enemy);
}

} // namespace tovel::battle
