// The battle system's script extension on a plain Lua state.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "battle/system/btl_lua_ext.h"
#include "data/game_data_chunk.h"

TEST(BtlLuaExt, PlaceholdersAndEmptyFunctions)
{
    tovel::data::reset_game_data();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tovel::battle::register_btl_lua_ext(L);
    const char* chunk =
        "local a, b = BTL_GetZakoLevel(1, 2) assert(a == 0 and b == 0) "
        "local c, d = _BTL_GetDungeonReminiscences() assert(c == 0 and d == 0) "
        "local t = _BTL_GetReminiscenceNumbers('x') assert(type(t) == 'table' and next(t) == nil) "
        "assert(select('#', BTL_ResetDisableZako(1, 2, 3)) == 0) "
        "assert(select('#', BTL_GetCannotImportItems()) == 0) "
        "local id, created = BTL_AddValet(0) assert(id == 0 and created == false) "
        "id, created = BTL_AddValet(0x10000099) assert(id == 0 and created == false)";
    EXPECT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
    lua_close(L);
    tovel::data::reset_game_data();
}
