// The battle system's script extension (the least the scenario needs until the battle system's
// own script functions arrive).
#include "battle/system/btl_lua_ext.h"

#include <lua.hpp>

#include "data/formulas.h"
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

} // namespace

void register_btl_lua_ext(lua_State* state)
{
    for (const luaL_Reg& f : extension_functions)
        lua_register(state, f.name, f.func);
}

} // namespace tovel::battle
