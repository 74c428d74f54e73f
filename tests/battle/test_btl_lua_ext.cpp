// The battle system's script extension on a plain Lua state.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "battle/system/btl_lua_ext.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/valets.h"
#include "tests/data/game_state_support.h"

TEST(BtlLuaExt, PlaceholdersAndEmptyFunctions)
{
    // The game data is shared by the whole process, so it is reset before the test and again after
    // it, and no companion leaks in or out.
    tovel::data::reset_game_data();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tovel::battle::register_btl_lua_ext(L);
    // A failed assert raises a Lua error, which ends the chunk. select('#', ...) counts the
    // returned values, so it tells a function that returns nothing from one that returns nil.
    const char* chunk =
        "local a, b = BTL_GetZakoLevel(1, 2) assert(a == 0 and b == 0) "
        "local c, d = _BTL_GetDungeonReminiscences() assert(c == 0 and d == 0) "
        "local t = _BTL_GetReminiscenceNumbers('x') assert(type(t) == 'table' and next(t) == nil) "
        "assert(select('#', BTL_ResetDisableZako(1, 2, 3)) == 0) "
        "assert(select('#', BTL_GetCannotImportItems()) == 0) "
        "local id, created = BTL_AddValet(0) assert(id == 0 and created == false) "
        "id, created = BTL_AddValet(0x10000099) assert(id == 0 and created == false)";
    // The message is read only when the check fails, and Lua's error text is then on top of the
    // stack.
    EXPECT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
    lua_close(L);
    tovel::data::reset_game_data();
}

namespace {

// A Lua state with the extension over game data of two companions' records.
class BtlLuaExtData : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"btl_lua_ext"; }
    void SetUp() override
    {
        // The base fixture is set up first, because the tables below are written through it.
        GameStateTest::SetUp();
        tovel::info::unitinf_t v = data_test::unit_record(0x10000001, 1);
        v.unit.min_level = 1;
        tovel::info::unitinf_t w = data_test::unit_record(0x10000002, 1);
        w.unit.min_level = 1;
        write_table<tovel::info::unitinf_t>(L"btUnit", {v, w});
        std::vector<tovel::info::levelinf_t> levels;
        // Eleven rows: levels 0 and 1 need 0, level 2 needs 100, and so on up to 900 in the last
        // row.
        for (int i = 0; i <= 10; ++i)
            levels.push_back({0.0, i <= 1 ? 0 : (i - 1) * 100});
        write_table<tovel::info::levelinf_t>(L"btLevel", levels);
        L = luaL_newstate();
        luaL_openlibs(L);
        tovel::battle::register_btl_lua_ext(L);
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when L may still be null.
        if (L)
            lua_close(L);
        GameStateTest::TearDown();
    }
    // Runs the chunk; empty when it ran, else Lua's message.
    std::string run(const char* chunk)
    {
        if (luaL_dostring(L, chunk) == 0)
            return {};
        // The text is copied before the pop, since Lua may free the string once it has left the
        // stack.
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    lua_State* L = nullptr;
};

} // namespace

TEST_F(BtlLuaExtData, CompanionListsAndJoining)
{
    // Id 0 and a missing argument both ask for the whole list, which is an empty table, not nil,
    // while nobody has joined.
    EXPECT_EQ(run("local t = BTL_GetValets(0) assert(next(t) == nil, 'no companions yet') "
                  "t = BTL_GetValets() assert(next(t) == nil)"),
              "");
    // The companion with the higher id joins first, yet the list comes back in id order. Adding
    // the same one again still returns its id, with false as the second value. Any other id
    // filters the list down to that companion, or to nothing.
    EXPECT_EQ(run("local id, added = BTL_AddValet(0x10000002) assert(id == 0x10000002 and added == true) "
                  "id, added = BTL_AddValet(0x10000002) assert(id == 0x10000002 and added == false, 'already one') "
                  "id, added = BTL_AddValet(0x10000001) assert(added == true) "
                  "local t = BTL_GetValets(0) assert(#t == 2 and t[1] == 0x10000001 and t[2] == 0x10000002) "
                  "t = BTL_GetValets(0x10000002) assert(#t == 1 and t[1] == 0x10000002) "
                  "t = BTL_GetValets(0x10000009) assert(next(t) == nil, 'not a companion')"),
              "");
    EXPECT_NE(run("BTL_GetValets('x')"), "") << "a text that is no number is refused by Lua's own check";
}

TEST_F(BtlLuaExtData, TheBuildUpCostTableLeavesTheFirstValueOut)
{
    tovel::data::add_valet(0x10000002, 1);
    for (bool flag : {false, true}) {
        // The C++ function gives the reference values. Lua's index i holds values[i], so values[0]
        // is the one left out and the table still starts at 1.
        const auto values = tovel::data::valet_build_up_values(0x10000002, flag);
        // Clears the table left from the previous pass, so that the result is the only thing on
        // the stack after the call.
        lua_settop(L, 0);
        lua_getglobal(L, "BTL_GetBuildUpCost");
        lua_pushinteger(L, 0x10000002);
        lua_pushboolean(L, flag);
        ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0) << lua_tostring(L, -1);
        ASSERT_TRUE(lua_istable(L, -1));
        // The empty case is handled apart because size() is unsigned, and 0 - 1 would become a
        // huge count.
        const size_t expected = values.empty() ? 0 : values.size() - 1;
        ASSERT_EQ(lua_objlen(L, -1), expected) << flag;
        for (size_t i = 1; i < values.size(); ++i) {
            lua_rawgeti(L, -1, int(i));
            EXPECT_EQ(lua_tointeger(L, -1), values[i]) << i;
            // Removes the value just read, so that -1 means the table again in the next round.
            lua_pop(L, 1);
        }
    }
    EXPECT_EQ(run("local t = BTL_GetBuildUpCost(0) assert(type(t) == 'table')"), "");
}

TEST_F(BtlLuaExtData, YourikiRankChecksOnlyReport)
{
    write_two_youriki_ranks(0x10000002);
    tovel::data::add_valet(0x10000002, 1);
    tovel::data::set_signed_value(tovel::data::money, 1000);
    tovel::data::set_valet_youriki(0x10000002, 0, 80);
    // The second value is the rank the check arrived at and the fourth its cost: a request for
    // rank 9 is cut to 2 and costs 350, while one rank up costs 100. Asking for the rank already
    // held costs 0.
    EXPECT_EQ(run("local s, t, r, c = BTL_TrySetValetYourikiRank(0x10000002, 0) "
                  "assert(s == 0 and t == 0 and c == 0, 'the current rank') "
                  "s, t, r, c = BTL_TrySetValetYourikiRank(0x10000002, 9) "
                  "assert(s == -1 and t == 2 and r == 80 and c == 350, 'clamped to the limit') "
                  "s, t, r, c = BTL_TryAddValetYourikiRank(0x10000002) "
                  "assert(s == 1 and t == 1 and r == 30 and c == 100, 'one rank up') "
                  "s, t, r, c = BTL_TrySetValetYourikiRank(0, 2) "
                  "assert(s == 0 and t == 0 and r == 0 and c == 0, 'id 0')"),
              "");
    EXPECT_EQ(tovel::data::valet_youriki_rank(0x10000002), 0) << "the checks change nothing";
    // One less than the cost of 100 reported above, so the first value turns from 1 to 0.
    tovel::data::set_signed_value(tovel::data::money, 99);
    EXPECT_EQ(run("local s = BTL_TryAddValetYourikiRank(0x10000002, 1) assert(s == 0, 'too little money')"), "");
}

TEST_F(BtlLuaExtData, SpecialStopsWithoutABattleOrATablePlaceNothing)
{
    // The fixture starts no battle. A table, a plain number and no argument at all must each pass
    // without a Lua error and return no value.
    EXPECT_EQ(run("assert(select('#', BTL_AddInitialStopSp({100, 0x10000001})) == 0) "
                  "assert(select('#', BTL_AddInitialStopSp(5)) == 0) "
                  "assert(select('#', BTL_AddInitialStopSp()) == 0)"),
              "");
}
