// Floor names with the data's patterns (hostile ones included), the units and traps scripts add
// anywhere, and the floor script functions on a plain Lua state.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include "battle/logic/range_floor.h"
#include "battle/system/battle_host.h"
#include "battle/system/floor_bindings.h"
#include "battle/system/script_services.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/passives.h"
#include "data/valets.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_host.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;

namespace {

// Fills two words by byte offset. The word at byte 12 has 3 in its low half and `high` in its
// upper half, so 0x0100 is stored as 0x01000003; `rank` follows at byte 16. Copying with memcpy
// avoids writing through a pointer of the wrong type.
tovel::info::floorinf_t named_row(int32_t id, int32_t serial, uint16_t high, int32_t rank = 0)
{
    tovel::info::floorinf_t row{};
    row.id = id;
    row.serial = serial;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&row);
    const uint32_t word = 3u | (uint32_t(high) << 16);
    std::memcpy(bytes + 12, &word, 4);
    std::memcpy(bytes + 16, &rank, 4);
    return row;
}

// Each row tries one way to a name: 100 has no bits set, 101 has 0x0100, 102 adds 0x4000 to it,
// and 103 has a serial for which `texts` stores no name.
class FloorNames : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"floor_names"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{
                                           named_row(100, 0x25000001, 0),
                                           named_row(101, 0x25000002, 0x0100),
                                           named_row(102, 0x25000003, 0x0100 | 0x4000),
                                           named_row(103, 0x25000009, 0x0100),
                                       });
    }
    // Group 1 holds names by the row's serial and group 0 holds the patterns by number. An empty
    // argument leaves its pattern out of the table altogether, so a test can tell a missing
    // pattern from a present one.
    void texts(const std::string& p128, const std::string& p124)
    {
        texts_t t;
        t[1][0x25000001] = {"Cave"};
        t[1][0x25000002] = {"Tower"};
        t[1][0x25000003] = {"Gate"};
        if (!p128.empty())
            t[0][128] = {p128};
        if (!p124.empty())
            t[0][124] = {p124};
        write_texts(L"btText", t);
    }
};

TEST_F(FloorNames, NamedFloorsTakePattern128)
{
    texts("[%s]", "%s %dF");
    EXPECT_EQ(std::wstring(floor_name(100).view()), L"Cave");
    EXPECT_EQ(std::wstring(floor_name(101).view()), L"[Tower]");
    EXPECT_EQ(std::wstring(floor_name(102).view()), L"Gate"); // 0x4000 keeps the plain name
    EXPECT_EQ(std::wstring(floor_name(103).view()), L"");     // no name
    EXPECT_EQ(std::wstring(floor_name(999).view()), L"");     // no row
    // Integer 6 packs two values: the floor number in the low 16 bits and the type above them. A
    // plain 12 is therefore type 0, which uses pattern 124 and gives "Cave 12F"; with 1 << 16
    // added the number is still 12 but the type is 1.
    tovel::data::set_signed_value(6, 12);
    EXPECT_EQ(std::wstring(floor_name_ex(100).view()), L"Cave 12F");
    tovel::data::set_signed_value(6, 12 | (1 << 16)); // type 1: pattern 125 is missing
    EXPECT_EQ(std::wstring(floor_name_ex(100).view()), L"Cave");
}

TEST_F(FloorNames, HostilePatternsShowAsTheyAre)
{
    // Both patterns ask for arguments that the caller does not supply, or in another order than
    // "%s" and "%s %dF". Formatting with them would read arguments that do not exist, so the
    // pattern text itself is the result.
    texts("%s%n%s", "%d%s%x");
    EXPECT_EQ(std::wstring(floor_name(101).view()), L"%s%n%s");
    EXPECT_EQ(std::wstring(floor_name_ex(100).view()), L"%d%s%x");
}

TEST_F(FloorNames, MissingPatternsLeaveThePlainName)
{
    texts("", "");
    // Row 101 carries 0x0100 and would take pattern 128; without the pattern it falls back to the
    // bare name instead of an empty one.
    EXPECT_EQ(std::wstring(floor_name(101).view()), L"Tower");
    EXPECT_EQ(std::wstring(floor_name_ex(101).view()), L"Tower");
}

// ---- units added anywhere ----

class AddAnyUnit : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"add_any_unit"; }
    // The 10 by 10 floor gets open cells from 1 to 8 on both axes, which leaves a closed border
    // one cell wide. Later expectations about chosen cells rest on this shape.
    void SetUp() override
    {
        GameStateTest::SetUp();
        auto enemy = data_test::unit_record(0x12000001, 1);
        enemy.size = 1;
        auto trap = data_test::unit_record(0x13000001, 3);
        auto player = data_test::unit_record(0x10000001, 0);
        auto item = data_test::plain_item(0x14000001, 1);
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{player, enemy, trap, item});
        for (int32_t y = 1; y < 9; ++y)
            for (int32_t x = 1; x < 9; ++x)
                floor.set(x, y, {0, 1, true});
        floor.exits = {{}};
    }
    void TearDown() override
    {
        // The battle ends before the base class tears down the game state. One test has already
        // ended its battle by then, so this call must also work when none is running.
        end_battle();
        GameStateTest::TearDown();
    }
    tovel::battle::logic::grid_floor_t floor{10, 10};
};

TEST_F(AddAnyUnit, KindsAndPositions)
{
    tovel::stratum::set_floor_grid_size(10, 10);
    system_t& s = begin_battle(true, false);
    s.floor_view.cells = &floor;
    // Both coordinates given: kept (plus 2), only the direction is chosen.
    const int32_t enemy = s.add_any_unit(0x12000001, 1, 2, 8, 3, 0);
    ASSERT_NE(enemy, 0);
    const auto& unit = s.units.at(uint32_t(enemy));
    // The request was (1, 2) and the unit stands at (3, 4), since add_any_unit adds 2 to given
    // coordinates. set_player, tested further down, takes its cell without this shift.
    EXPECT_EQ(unit->x, 3);
    EXPECT_EQ(unit->z, 4);
    EXPECT_GE(unit->dir, 0);
    EXPECT_LT(unit->dir, 8);
    // A trap at a chosen cell.
    const int32_t trap = s.add_any_unit(0x13000001, INT_MIN, INT_MIN, 2, 0, 0);
    // INT_MIN for both coordinates asks for a cell to be chosen; a serial of 0 would mean that no
    // unit was made.
    EXPECT_NE(trap, 0);
    EXPECT_EQ(s.cell_index.entries().size(), 1u);
    // The player's and the item kinds, and unknown ids, make nothing.
    EXPECT_EQ(s.add_any_unit(0x10000001, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(s.add_any_unit(0x55555555, 1, 1, 0, 0, 0), 0);
    // The grid size outlives the battle, so it is put back to 0 by 0 for the tests that follow.
    tovel::stratum::set_floor_grid_size(0, 0);
}

// No cell of this 4 by 4 floor is ever opened, so the search finds nothing. The result must be 0,
// and the cell index must stay empty: a failed search may not leave a half-registered trap.
TEST_F(AddAnyUnit, NoCellEvenWithoutMarginGivesZero)
{
    system_t& s = begin_battle(true, false);
    tovel::battle::logic::grid_floor_t walls(4, 4);
    s.floor_view.cells = &walls;
    EXPECT_EQ(s.add_any_unit(0x13000001, INT_MIN, INT_MIN, 0, 0, 0), 0);
    EXPECT_TRUE(s.cell_index.entries().empty());
}

// ---- the script functions ----

TEST_F(FloorNames, ScriptFunctionsWithAndWithoutABattle)
{
    texts("[%s]", "");
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    open_floor_bindings(L);
    tovel::data::set_signed_value(7, 100);
    // Packs floor number 3 with type 4. After _BTL_NextFloor the integer reads 3, so the type in
    // the upper half is gone while the number is unchanged.
    tovel::data::set_signed_value(6, 3 | (4 << 16));
    const char* without =
        "assert(_BTL_LoadStratum(true) == false) "
        "assert(_BTL_LoadRawStratum(1, 'x', false) == false) "
        "assert(_BTL_NextFloor(false, false, false) == true) "
        "assert(not pcall(_BTL_NextFloor, 1)) ";
    // luaL_dostring gives 0 on success. When a script assertion fails, its message is on top of
    // the Lua stack, and the streamed lua_tostring shows it in the test output. The pcall in the
    // script catches the error raised for a number passed where a boolean belongs.
    EXPECT_EQ(luaL_dostring(L, without), 0) << lua_tostring(L, -1);
    // Type 4 went back to type 0 without a battle.
    EXPECT_EQ(tovel::data::signed_value_at(6), 3);

    lua_close(L);
}

} // namespace

// ---- the player's placement ----

namespace {

// Adds nothing of its own: it reuses the units, the floor and the tear-down under a separate suite
// name.
class PlayerPlacement : public AddAnyUnit {};

TEST_F(PlayerPlacement, PlacesThePlayerAndRetiresThePrevious)
{
    system_t& s = begin_battle(true, false);
    s.floor_view.cells = &floor;
    std::vector<std::pair<int32_t, size_t>> made;
    // The hook notes the placement mode and how many units were retired. The refused set_player
    // below must not reach it, which is why two entries are expected after three calls.
    s.placement_hooks.player_made = [&](const std::shared_ptr<unit::player_unit_t>&, int32_t mode,
                                        const std::vector<system_t::unit_ptr>& retired,
                                        const system_t::player_link_t&) {
        made.push_back({mode, retired.size()});
    };
    int firsts = 0;
    s.placement_hooks.first_placement = [&](const std::shared_ptr<unit::player_unit_t>&) { ++firsts; };
    EXPECT_FALSE(s.set_player(0x55555555, {2, 2}, -1, true).ok);
    // INT_MIN coordinates leave the cell to the battle, and a direction of -1 leaves the facing to
    // it, which turns out as 4.
    const auto first = s.set_player(0x10000001, {INT_MIN, INT_MIN}, -1, true);
    ASSERT_TRUE(first.ok);
    // The only room is (1, 1)-(9, 9): its middle.
    EXPECT_EQ(first.player->x, 5);
    EXPECT_EQ(first.player->z, 5);
    EXPECT_EQ(first.player->dir, 4);
    // The cell number is x + z * width on a floor ten cells wide: 5 + 5 * 10 = 55.
    EXPECT_EQ(s.last_player_cell, 55);
    EXPECT_EQ(tovel::data::signed_value_at(0), 0x10000001);
    EXPECT_GE(first.player->hp(), 1.0);
    EXPECT_EQ(s.get_player(), first.player);
    // The previous player's lower HP carries over; it leaves the battle.
    first.player->set_hp(1.0);
    // Here cell and direction are given and used as they are: (3, 7) becomes cell 3 + 70 = 73,
    // with no shift by 2.
    const auto second = s.set_player(0x10000001, {3, 7}, 2, true);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.player->hp(), 1.0);
    // The previous player is out of the unit list, yet its serial can still be read because
    // `first` holds a reference to the object.
    EXPECT_EQ(s.units.count(uint32_t(first.player->serial)), 0u);
    EXPECT_EQ(s.get_player(), second.player);
    EXPECT_EQ(s.last_player_cell, 3 + 7 * 10);
    ASSERT_EQ(made.size(), 2u);
    // The second placement reports mode 5 again, now with one retired unit: the first player.
    EXPECT_EQ(made[1], std::make_pair(5, size_t(1)));
    EXPECT_EQ(firsts, 0); // a first battle finishes no first placement
}

// A placement off the floor still succeeds. Its cell is stored as -1, not as the -1 + -1 * 10 =
// -11 that plain arithmetic would give.
TEST_F(PlayerPlacement, OffTheFloorTheCellIndexIsMinusOne)
{
    system_t& s = begin_battle(false, false);
    s.floor_view.cells = &floor;
    int firsts = 0;
    s.placement_hooks.first_placement = [&](const std::shared_ptr<unit::player_unit_t>&) { ++firsts; };
    ASSERT_TRUE(s.set_player(0x10000001, {-1, -1}, 0, true).ok);
    EXPECT_EQ(s.last_player_cell, -1);
    ASSERT_TRUE(s.set_player(0x10000001, {1, 1}, 0, true).ok);
    // This battle was begun with false as its first argument, unlike the test above, and so
    // first_placement fires. It fires once for two placements, not once per call.
    EXPECT_EQ(firsts, 1);
}

TEST_F(PlayerPlacement, SetPlayerScriptFunction)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    open_floor_bindings(L);
    // Integer 0 holds the active player's id. The script call checks it against the party's
    // members before anything else shows: an id that is not a member is replaced by 0.
    tovel::data::set_signed_value(0, 0x10000001);
    // No party member: integer 0 is cleared.
    EXPECT_EQ(luaL_dostring(L, "assert(_BTL_SetPlayer(1, 1, 0) == false)"), 0) << lua_tostring(L, -1);
    EXPECT_EQ(tovel::data::signed_value_at(0), 0);
    tovel::data::party_members().edit().insert(0x10000001);
    EXPECT_EQ(luaL_dostring(L, "assert(_BTL_SetPlayer(1, 1, 0) == false)"), 0) << lua_tostring(L, -1);
    // With a member in the party the id is written back to integer 0 even though the call returns
    // false for want of a battle. A false result therefore does not mean that the game state is
    // untouched.
    EXPECT_EQ(tovel::data::signed_value_at(0), 0x10000001);
    system_t& s = begin_battle(true, false);
    s.floor_view.cells = &floor;
    EXPECT_EQ(luaL_dostring(L, "assert(_BTL_SetPlayer(1, 2, 3) == true)"), 0) << lua_tostring(L, -1);
    ASSERT_TRUE(s.get_player());
    // Script coordinates are shifted by 2, as in add_any_unit: (1, 2) puts the player at (3, 4).
    EXPECT_EQ(s.get_player()->x, 3);
    EXPECT_EQ(s.get_player()->z, 4);
    // A string where a number belongs raises a Lua error instead of returning false, so
    // luaL_dostring gives a nonzero status.
    EXPECT_NE(luaL_dostring(L, "_BTL_SetPlayer('a', 1, 1)"), 0);
    lua_close(L);
}

} // namespace

namespace {

TEST_F(PlayerPlacement, SwitchingWithoutAPlayerPlacesInARoom)
{
    system_t& s = begin_battle(true, false);
    s.floor_view.cells = &floor;
    std::vector<int32_t> modes;
    s.placement_hooks.player_made = [&](const std::shared_ptr<unit::player_unit_t>&, int32_t mode,
                                        const std::vector<system_t::unit_ptr>&,
                                        const system_t::player_link_t&) { modes.push_back(mode); };
    const auto placed = s.place_active_player(0x10000001);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->x, 5); // the room's middle, never (-1, -1)
    EXPECT_EQ(placed->z, 5);
    placed->dir = 6;
    // With a player present, the switch takes over its cell and facing. The direction was set to 6
    // by hand just before, so a fresh placement, which faces 4, could not pass for a switch.
    const auto switched = s.place_active_player(0x10000001);
    ASSERT_TRUE(switched);
    EXPECT_EQ(switched->x, 5);
    EXPECT_EQ(switched->dir, 6);
    // Mode 5 stands for the placement into a room and mode 1 for the switch; the later unknown id
    // returns null.
    EXPECT_EQ(modes, (std::vector<int32_t>{5, 1}));
    EXPECT_FALSE(s.place_active_player(0x55555555));
}

// A unit the player holds stays held when the active player switches: the new player's actor
// takes it over. When the held unit has gone, the switch lets the hold go.
TEST_F(PlayerPlacement, ASwitchCarriesThePlayersHoldOver)
{
    // set_unit_host hands back the host that was set before. It is kept so that the end of the
    // test can put it back, as the setting is shared with other tests.
    auto* host = unit::set_unit_host(&tovel::battle::battle_unit_host());
    tovel::stratum::set_floor_grid_size(10, 10);
    system_t& s = begin_battle(true, false);
    s.floor_view.cells = &floor;
    std::vector<system_t::player_link_t> links;
    s.placement_hooks.player_made = [&](const std::shared_ptr<unit::player_unit_t>&, int32_t,
                                        const std::vector<system_t::unit_ptr>&,
                                        const system_t::player_link_t& link) { links.push_back(link); };
    const auto first = s.place_active_player(0x10000001);
    ASSERT_TRUE(first);
    const int32_t held_serial = s.add_any_unit(0x12000001, 1, 2, 8, 3, 0);
    ASSERT_NE(held_serial, 0);
    auto held = s.units.at(uint32_t(held_serial));
    // The held unit comes first and the holder second. The link lives on the units, so the switch
    // has to rewrite it when the holder's object is replaced.
    unit::make_hug(*held, *first);
    const auto second = s.place_active_player(0x10000001);
    ASSERT_TRUE(second);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].held, 0) << "the first placement held nobody";
    // The holder reported is the new player's serial, not the one that made the hug. `held` and
    // `released` exclude each other here: a hold carried over names the unit in `held` and leaves
    // `released` at 0.
    EXPECT_EQ(links[1].holder, second->serial);
    EXPECT_EQ(links[1].held, held_serial);
    EXPECT_EQ(links[1].released, 0);
    EXPECT_EQ(unit::lock_link_first(*held), second) << "the held unit's link names the new player";

    // The held unit leaves the battle: the next switch lets the hold go.
    s.remove_unit(uint32_t(held_serial));
    // Drops the test's own reference. While it lived, the removed unit's object would still exist
    // and the hold could still find it.
    held.reset();
    ASSERT_TRUE(s.place_active_player(0x10000001));
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[2].held, 0);
    // The unit itself no longer exists, so its serial is what remains to tell the listener which
    // hold has ended.
    EXPECT_EQ(links[2].released, held_serial);
    tovel::stratum::set_floor_grid_size(0, 0);
    unit::set_unit_host(host);
}

} // namespace

// ---- the party's conditions after the placement ----

namespace {

// Sets up four conditions of which one, `kept`, is marked to survive a placement, plus two skill
// rows that could give conditions back. The tests compare what a unit carries before and after the
// settlement.
class PartyConditions : public AddAnyUnit {
protected:
    static constexpr int32_t kept = 0x24000001, lost = 0x24000002, lost_too = 0x24000003, other = 0x24000004;
    static constexpr int32_t absent_companion = 0x11000009;
    void SetUp() override
    {
        AddAnyUnit::SetUp();
        std::vector<tovel::info::passiveinf_t> passives;
        std::vector<tovel::info::conditioninf_t> conditions;
        for (const int32_t id : {kept, lost, lost_too, other}) {
            passives.push_back(data_test::passive(id, 50));
            tovel::info::conditioninf_t c{};
            c.id = id;
            // Bit 0x02 is what place_unit_conditions goes by: a condition without it is taken
            // away.
            c.condition_keep_flags = id == kept ? 0x02 : 0x00;
            conditions.push_back(c);
        }
        write_table(L"btPassive", passives);
        write_table(L"btCondition", conditions);
        // Skill 0x1000055 gives back `lost` (levels 7, 8, 9 by side) and, in a second row,
        // `other`, which the player never carried.
        write_table(L"btSkill", std::vector<tovel::info::skillinf_t>{condition_effect(0x1000055, lost),
                                                                      condition_effect(0x1800055, other)});
        // The id must be both a party member and the value of integer 0, or _BTL_SetPlayer clears
        // the integer and returns false.
        tovel::data::party_members().edit().insert(0x10000001);
        tovel::data::set_signed_value(0, 0x10000001);
    }
    // Writes five 32-bit words from byte 28 to byte 47: the kind 4, the condition's id, then the
    // three levels. The rest of the row stays zero.
    static tovel::info::skillinf_t condition_effect(int32_t id, int32_t condition)
    {
        tovel::info::skillinf_t s{};
        s.id = id;
        auto* b = reinterpret_cast<uint8_t*>(&s);
        const int32_t words[5] = {4, condition, 7, 8, 9}; // kind (byte 28), condition, three levels
        std::memcpy(b + 28, words, sizeof words);
        return s;
    }
    // Reduces the condition map to id and value. The map's own keys are dropped, so expectations
    // need not know how they are built, and the sorted result compares regardless of order.
    static std::map<int32_t, double> carried(const unit::unit_t& u)
    {
        std::map<int32_t, double> ids;
        for (const auto& [kind, e] : *u.condition_map())
            ids[e.id] = e.value;
        return ids;
    }
    // The companion who stayed away carries a condition in the party's record.
    void give_absent_companion_a_condition()
    {
        int32_t key = 0;
        // make_condition_entry returns the entry and writes its key through the last argument. It
        // runs in a statement of its own so that `key` is filled before the insert reads it.
        tovel::data::condition_entry_t e = tovel::data::make_condition_entry(lost, 0, 3.0, &key);
        tovel::data::party_condition().edit().valets[absent_companion].edit().conditions.insert({key, e});
    }
};

TEST_F(PartyConditions, SetPlayerKeepsMarkedConditionsAndGivesBackTheSetUpSkills)
{
    system_t& s = begin_battle(true, false);
    s.floor_view.cells = &floor;
    std::vector<std::pair<int32_t, bool>> settled;
    s.placement_hooks.conditions_settled = [&](unit::unit_t& u, const system_t::condition_settlement_t& r) {
        settled.push_back({u.serial, r.conditions_changed});
    };
    // The party arrives carrying three conditions (the player's are the party's record).
    const auto first = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(first.ok);
    for (const int32_t id : {kept, lost, lost_too})
        ASSERT_TRUE(first.player->add_condition(*tovel::tables::btCondition.find(id), 5.0).changed);
    give_absent_companion_a_condition();
    // A value above 0 arms the giving back of conditions. The settlement sets it to -1 afterwards,
    // so a later placement does not give them back a second time.
    tovel::data::set_signed_value(22, 3);

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    open_floor_bindings(L);
    EXPECT_EQ(luaL_dostring(L, "assert(_BTL_SetPlayer(1, 2, 3) == true)"), 0) << lua_tostring(L, -1);
    lua_close(L);
    const auto player = s.get_player();
    ASSERT_TRUE(player);
    // The kept condition stays as it was; `lost` comes back through the skill at the party's
    // level word; `lost_too` and `other` are not carried.
    EXPECT_EQ(carried(*player), (std::map<int32_t, double>{{kept, 5.0}, {lost, 7.0}}));
    EXPECT_EQ(tovel::data::signed_value_at(22), -1);
    // There is one report although the player was placed twice: the direct set_player call settles
    // no conditions, the script function does.
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0], std::make_pair(player->serial, true));
    // The companion who is not in the battle has its stored conditions settled too, and `lost`
    // carries no keep mark.
    EXPECT_TRUE(tovel::data::party_condition().edit().valets[absent_companion].get().conditions.empty());
}

// Each case blocks the giving back in its own way: integer 22 at 0, integer 22 below 0, or a unit
// settled as a companion although the integer is 3. Unmarked conditions are still taken away in
// all three.
TEST_F(PartyConditions, WithoutASetUpRunNothingComesBack)
{
    struct case_t {
        const char* name;
        int32_t integer22;
        bool player;
    } cases[] = {
        {"integer 22 at 0", 0, true},
        {"integer 22 below 0", -1, true},
        {"a companion", 3, false},
    };
    for (const case_t& c : cases) {
        system_t& s = begin_battle(true, false);
        s.floor_view.cells = &floor;
        const auto placed = s.set_player(0x10000001, {2, 2}, 0, true);
        ASSERT_TRUE(placed.ok) << c.name;
        // The player's conditions are kept in the party's record, not in the battle, so they would
        // carry into the next case if they were not cleared.
        tovel::data::party_condition().edit().conditions.clear();
        for (const int32_t id : {kept, lost})
            placed.player->add_condition(*tovel::tables::btCondition.find(id), 5.0);
        tovel::data::set_signed_value(22, c.integer22);
        const system_t::condition_settlement_t r = s.place_unit_conditions(*placed.player, c.player);
        EXPECT_TRUE(r.conditions_changed) << c.name;
        EXPECT_EQ(carried(*placed.player), (std::map<int32_t, double>{{kept, 5.0}})) << c.name;
        // The integer is used up by an actual giving back. Settling a companion leaves the 3 in
        // place for the player.
        EXPECT_EQ(tovel::data::signed_value_at(22), c.integer22) << c.name;
        // Nothing left to take away: nothing changes.
        const system_t::condition_settlement_t again = s.place_unit_conditions(*placed.player, false);
        // A second settlement finds just `kept` and must report no change, so callers may repeat
        // it without triggering needless updates.
        EXPECT_FALSE(again.conditions_changed || again.look_changed) << c.name;
        end_battle();
    }
}

TEST_F(PartyConditions, ACompanionJoinsWithItsKeptConditionsAndKeepsThem)
{
    // 0x12000001 is a unit of kind 1: it can be a companion.
    constexpr int32_t companion = 0x12000001;
    // The companion has to be both added and active to come along with set_player, which then
    // returns it in `companions`.
    tovel::data::add_valet(companion, 1);
    tovel::data::set_valet_active(companion, true);
    for (const int32_t id : {kept, lost}) {
        int32_t key = 0;
        tovel::data::condition_entry_t e = tovel::data::make_condition_entry(id, 0, 4.0, &key);
        tovel::data::party_condition().edit().valets[companion].edit().conditions.insert({key, e});
    }
    give_absent_companion_a_condition();
    system_t& s = begin_battle(true, false);
    s.floor_view.cells = &floor;
    const auto placed = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(placed.ok);
    ASSERT_EQ(placed.companions.size(), 1u);
    // `lost` is already gone here, before place_party runs. The call below repeats the settlement
    // and must leave `kept` at 4.0.
    EXPECT_EQ(carried(*placed.companions[0]), (std::map<int32_t, double>{{kept, 4.0}}));
    s.place_party();
    EXPECT_EQ(carried(*placed.companions[0]), (std::map<int32_t, double>{{kept, 4.0}}));
    // The companion in the battle keeps its stored record, while the one who stayed away ends with
    // an empty one.
    EXPECT_FALSE(tovel::data::party_condition().edit().valets[companion].get().conditions.empty());
    EXPECT_TRUE(tovel::data::party_condition().edit().valets[absent_companion].get().conditions.empty());
}

} // namespace
