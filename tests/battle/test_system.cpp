// The battle system object: what it takes from the game data when it is made, its unit registry
// and walks, the cached cell lists, special traps, scaled amounts, special units and the running
// battle.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "battle/act/turn_order_makers.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/battle_walks.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/system/btl_lua_ext.h"
#include "battle/system/running_battle.h"
#include "battle/unit/enemy.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/script_items.h"
#include "data/valets.h"
#include "tests/battle/plain_unit.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;
using tovel::battle::unit::unit_init_t;
using tovel::battle::unit::unit_t;
using battle_test::plain_unit_t;

namespace {

// Sets the global floor size for the length of a test. The destructor puts back 0 by 0 and not the
// size found before, so an inner scope would also end the size of an outer one.
struct floor_size_scope {
    floor_size_scope(uint32_t w, uint32_t h) { tovel::stratum::set_floor_grid_size(w, h); }
    ~floor_size_scope() { tovel::stratum::set_floor_grid_size(0, 0); }
};

// Units made here point into records, so a test can change what a unit reads by editing its record
// while the battle runs. The vector must therefore never be resized once a unit exists.
class BattleSystem : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"system"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        // The top factor outlives a battle, so one read by an earlier test would otherwise decide
        // the amounts in this one.
        tovel::battle::reset_run_top_reward_factor();
        records.resize(8);
        for (size_t i = 0; i < records.size(); ++i) {
            // The record's index is the low part of its id: records[3] has id 0x11000003.
            records[i] = data_test::unit_record(0x11000000 + int32_t(i), 2);
            records[i].size = 1;
        }
    }
    void TearDown() override
    {
        // The battle ends before the base class takes down the game state, and while the records
        // its units point to still exist.
        end_battle();
        GameStateTest::TearDown();
    }
    // A unit of record i with the side bytes in its type word, placed at (x, y).
    std::shared_ptr<plain_unit_t> make(system_t& s, size_t i, uint32_t type, int32_t x = 0, int32_t y = 0)
    {
        unit_init_t init;
        init.owner = &s;
        // Serials are drawn from the battle's own counter, so they cannot collide with those of
        // units the battle makes itself.
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = &records[i];
        init.x = x;
        init.z = y;
        init.type = type;
        auto u = std::make_shared<plain_unit_t>(init);
        u->type = type;
        // The battle keeps the unit from here on, so callers may ignore the returned pointer. To
        // end a unit, a test has to remove it from the battle and also drop its own pointer.
        s.add_unit(u);
        return u;
    }
    // The player of the battle, at 50 HP.
    std::shared_ptr<unit::player_unit_t> make_player(system_t& s, size_t i)
    {
        unit_init_t init;
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = &records[i];
        init.type = 0x0001;
        // A real player_unit_t is needed: get_player does not accept a plain unit with the same
        // type word.
        auto p = std::make_shared<unit::player_unit_t>(init);
        p->set_hp(50.0);
        s.add_unit(p);
        return p;
    }
    std::vector<tovel::info::unitinf_t> records;
};

} // namespace

TEST_F(BattleSystem, ConstructionTakesSeedsFromTheGameDataAndMarksThePlacement)
{
    // Values 0 to 12 are cleared first, so that nothing an earlier step left in them mixes with
    // the four set below.
    for (int i = 0; i <= 12; ++i)
        tovel::data::set_signed_value(i, 0);
    // The floor mode sits in the upper half of value 6: 3 << 16 is read back as mode 3.
    tovel::data::set_signed_value(6, 3 << 16);
    tovel::data::set_signed_value(8, 11);
    tovel::data::set_signed_value(9, 22);
    tovel::data::set_signed_value(12, 0x2510000A);
    logic::rules_state().order_serial = 57; // the last battle's count
    system_t& s = begin_battle(true, false);
    EXPECT_EQ(running_system(), &s);
    EXPECT_EQ(logic::rules_state().order_serial, 1u);
    // The expected seed and generators are derived again with the same functions, so the test
    // checks that construction uses them and not what numbers they give.
    const xorshift128_t expected = battle_seed_from(tovel::data::signed_values());
    EXPECT_EQ(s.seed.x, expected.x);
    EXPECT_EQ(s.seed.w, expected.w);
    const battle_generators_t g = battle_generators_from(expected);
    EXPECT_EQ(s.generators.rbomb.hi, g.rbomb.hi);
    EXPECT_EQ(s.generators.rbomb.lo, g.rbomb.lo);
    // This pointer, like the serial counter's address in floor_view, leads into the system object
    // itself. A copy of the system would still point to the first one.
    EXPECT_EQ(s.default_generator, &s.generators.rtrap);
    EXPECT_EQ(s.floor_info.mode, 3);
    EXPECT_EQ(tovel::data::signed_value_at(19), INT_MIN);
    EXPECT_EQ(tovel::data::signed_value_at(20), INT_MIN);
    EXPECT_EQ(tovel::data::signed_value_at(21), 4);
    EXPECT_EQ(tovel::data::latest_result().get().result, -1);
    EXPECT_TRUE(s.first_flag);
    EXPECT_FALSE(s.no_first_flag);
    EXPECT_EQ(s.floor_view.serial_counter, &s.serial_counter);
}

TEST_F(BattleSystem, TheResetOfTheGameDataEndsTheBattle)
{
    // Without the hooks the reset of the game data has no way to reach the battle, so they are
    // installed first.
    install_battle_data_hooks();
    begin_battle(false, false);
    ASSERT_NE(running_system(), nullptr);
    tovel::data::reset_game_data();
    EXPECT_EQ(running_system(), nullptr);
    // The counter must still be callable after the battle is gone. The assertion comes first
    // because calling an empty function would throw.
    ASSERT_TRUE(logic::rules_state().active_companion_count);
    EXPECT_EQ(logic::rules_state().active_companion_count(), 0);
}

TEST_F(BattleSystem, UnitsByIdAndThePlayer)
{
    system_t& s = begin_battle(false, false);
    // The id is changed before the unit is made, so the unit is registered with id 0 and the
    // lookup has a real unit to refuse.
    records[0].id = 0;
    auto zero = make(s, 0, 0x0100);
    auto enemy = make(s, 1, 0x0100);
    auto impostor = make(s, 3, 0x0000);
    auto player = make_player(s, 2);
    EXPECT_FALSE(s.has_unit(0, false)) << "id 0 is never a unit";
    EXPECT_TRUE(s.has_unit(records[1].id, true));
    // The second argument of has_unit asks for a live unit. At 0.5 HP the unit is still found
    // without it and no longer found with it.
    enemy->hp_value = 0.5;
    EXPECT_TRUE(s.has_unit(records[1].id, false));
    EXPECT_FALSE(s.has_unit(records[1].id, true)) << "below 1 HP is not alive";
    EXPECT_EQ(s.get_player(), player);
    // Removal leaves the test's pointer as the last owner. The cache holds no ownership, so the
    // player is found until that pointer is reset and not after.
    s.remove_unit(uint32_t(player->serial));
    EXPECT_EQ(s.get_player(), player) << "the cache holds while the unit lives";
    player.reset();
    EXPECT_EQ(s.get_player(), nullptr);
    s.remove_unit(uint32_t(enemy->serial));
    enemy.reset();
    EXPECT_EQ(s.unit_by_id(records[1].id, false), nullptr) << "an expired entry";
    EXPECT_FALSE(s.can_summon(0x7FFFFFFF));
}

TEST_F(BattleSystem, PlayerUnitDataIdIsThePlayersRecordId)
{
    EXPECT_EQ(player_unit_data_id(), 0) << "no battle";
    system_t& s = begin_battle(false, false);
    auto enemy = make(s, 1, 0x0100);
    EXPECT_EQ(player_unit_data_id(), 0) << "no player";
    EXPECT_EQ(s.player_serial_or_zero(), 0u) << "no player";
    auto player = make_player(s, 2);
    EXPECT_EQ(player_unit_data_id(), records[2].id);
    EXPECT_EQ(s.player_serial_or_zero(), uint32_t(player->serial));
    // A player without a record is a valid state for this query, which answers 0 as it does
    // without a player or a battle.
    player->data = nullptr;
    EXPECT_EQ(player_unit_data_id(), 0) << "no record";
    // From here on s refers to a battle that has ended, so only the free function is called.
    end_battle();
    EXPECT_EQ(player_unit_data_id(), 0);
}

TEST_F(BattleSystem, OnlyAPlayerUnitIsThePlayer)
{
    system_t& s = begin_battle(false, false);
    // The type word says player's side, but the object is a plain unit. The lookup goes by the
    // class of the unit, not by that word alone.
    make(s, 0, 0x0001);
    EXPECT_EQ(s.get_player(), nullptr) << "the first unit on the player's side is no player unit";
    EXPECT_FALSE(s.can_summon(records[1].id)) << "no player, no summons";
}

// The player speaks a situation's line when its record speaks and it can act in that situation:
// situations 16 and 17 even below 1 HP, the others only from 1 HP on.
TEST_F(BattleSystem, PlayerVoiceLinesFollowTheRecordAndTheSituation)
{
    system_t& s = begin_battle(false, false);
    EXPECT_TRUE(s.player_voice_lines(13).empty()) << "no player";
    // Each row changes one thing against the row it is compared with: the second the record's
    // flag, the third the HP, the fourth the situation at that same low HP.
    struct case_t {
        const char* name;
        uint8_t flags;
        double hp;
        int32_t situation;
        bool speaks;
    } cases[] = {
        {"a speaking record", 0x20, 50.0, 13, true},
        {"a silent record", 0x00, 50.0, 13, false},
        {"below 1 HP", 0x20, 0.5, 14, false},
        {"situation 16 below 1 HP", 0x20, 0.5, 16, true},
    };
    auto player = make_player(s, 2);
    for (const case_t& c : cases) {
        // The player points to this record, so the new flag takes effect at once and one player
        // serves all the cases.
        records[2].unit_flags = c.flags;
        player->set_hp(c.hp);
        const unit::action_list_t lines = s.player_voice_lines(c.situation);
        if (!c.speaks) {
            EXPECT_TRUE(lines.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].id, records[2].id) << c.name;
        EXPECT_EQ(lines[0].zero, 0) << c.name;
        EXPECT_EQ(lines[0].type, c.situation) << c.name;
    }
}

TEST_F(BattleSystem, OrderedWalksDoNotWrapAndFallBackToThePlayer)
{
    system_t& s = begin_battle(false, false);
    auto player = make_player(s, 0);
    auto a = make(s, 1, 0x0002), b = make(s, 2, 0x0002), c = make(s, 3, 0x0002);
    // The walks follow the keys given here, not the serials. The player is not registered, so he
    // appears only as the fallback.
    s.register_unit(a, 10);
    s.register_unit(b, 20);
    s.register_unit(c, 30);
    EXPECT_EQ(s.previous_unit(*a, 10, true), player);
    EXPECT_EQ(s.previous_unit(*c, 30, true), b);
    EXPECT_EQ(s.previous_unit(*c, 99, true), b) << "a stale key falls back to a search";
    // The two directions end differently: going back past the first unit gives the player, going
    // on past the last gives null.
    EXPECT_EQ(s.next_unit(30, true), nullptr);
    EXPECT_EQ(s.next_unit(10, true), b);
    // With b at 0 HP, the step from key 10 lands on c when only live units are wanted and still on
    // b when not.
    b->hp_value = 0.0;
    EXPECT_EQ(s.next_unit(10, true), c);
    EXPECT_EQ(s.next_unit(10, false), b);
    EXPECT_EQ(s.first_unit(true), a);
    // The two are a and c: b is down, and the player is not in the ordered units although he has
    // 50 HP.
    EXPECT_EQ(s.count_live_units(), 2);
    EXPECT_EQ(s.find_units(true).size(), 2u);
    // A unit with a kind-131 condition stays out of the party lists.
    c->conditions.insert({131, {0x24000131, 1, nullptr, nullptr, 1.0}});
    EXPECT_EQ(s.find_units(true), (std::vector<system_t::unit_ptr>{a}));
    c->conditions.clear();
    EXPECT_EQ(s.last_live_unit(), c);
    // All three companions are now down, so the last live unit falls back to the player.
    // has_any_unit has no such fallback and answers false for live units.
    a->hp_value = c->hp_value = 0.0;
    EXPECT_EQ(s.last_live_unit(), player);
    EXPECT_FALSE(s.has_any_unit(true));
    EXPECT_TRUE(s.has_any_unit(false));
}

TEST_F(BattleSystem, AUnitEndingInANestedWalkStaysUntilTheOutermostWalk)
{
    system_t& s = begin_battle(false, false);
    auto a = make(s, 1, 0x0002), b = make(s, 2, 0x0002);
    s.register_unit(a, 1);
    s.register_unit(b, 2);
    int visited = 0;
    // The ordered map refers to its units weakly, so b ends as soon as the battle and the test let
    // go of it. Its entry must stay until the outermost walk is done, since erasing it in a nested
    // call would change the map under the walk that is standing in it.
    logic::walk_units(s.ordered_units, s.walk_depth, [&](uint32_t key, unit_t&) {
        ++visited;
        if (key == 1) {
            s.remove_unit(uint32_t(b->serial));
            b.reset();
            // A nested query steps past the gone unit without erasing it.
            EXPECT_EQ(s.count_live_units(), 1);
            EXPECT_EQ(s.ordered_units.size(), 2u);
        }
        return false;
    });
    // Only a was visited: the walk passed over b's entry, which no longer had a unit.
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(s.ordered_units.size(), 1u) << "the outermost walk erased it";
    // The depth must return to 0, because that is how the next walk knows it is the outermost and
    // may erase.
    EXPECT_EQ(s.walk_depth, 0);
}

TEST_F(BattleSystem, TurnOrderKeys)
{
    system_t& s = begin_battle(false, false);
    // The low byte of the type word tells the player's side: 0x01 for the player, 0x02 for a
    // companion. The enemy's 0x0100 leaves it at 0.
    auto player = make(s, 0, 0x0001), valet = make(s, 1, 0x0002), enemy = make(s, 2, 0x0100);
    s.turn_keys[uint32_t(valet->serial)] = {5, 6};
    s.turn_keys[uint32_t(enemy->serial)] = {7, 8};
    // Keys compare as pairs, so -1 puts the player before every stored key here and INT_MAX puts a
    // unit with no side byte after them. The {7, 8} stored for the enemy is not used.
    EXPECT_EQ(s.turn_order_key(*player), std::make_pair(-1, 0));
    EXPECT_EQ(s.turn_order_key(*valet), std::make_pair(5, 6));
    EXPECT_EQ(s.turn_order_key(*enemy), std::make_pair(INT_MAX, 0)) << "no side byte: no stored key";
}

TEST_F(BattleSystem, SpecialUnitsByTheMarksOfTheirSpawn)
{
    system_t& s = begin_battle(false, false);
    struct case_t {
        uint32_t type;
        bool special;
    } cases[] = {
        {0x0100, false}, {0x0200, true}, {0x0400, true}, {0x0800, false},
        {0x0004, true},  {0x0008, true}, {0x0002, false}, {0x0001, false},
    };
    // All the units share record 0, so nothing but the type word can make the difference.
    for (const case_t& c : cases)
        EXPECT_EQ(s.is_special_unit(*make(s, 0, c.type)), c.special) << std::hex << c.type;
}

TEST_F(BattleSystem, TopUnitsArePoppedWhenTheyFall)
{
    system_t& s = begin_battle(false, false);
    auto first = make(s, 1, 0x0200), second = make(s, 2, 0x0200);
    EXPECT_FALSE(s.has_live_top());
    s.add_top_unit(first);
    s.add_top_unit(second);
    // has_live_top does more than answer: it drops fallen units from the end of the list as it
    // looks. With second at 0.9 HP, one entry is left and first still counts as live.
    second->hp_value = 0.9;
    EXPECT_TRUE(s.has_live_top());
    EXPECT_EQ(s.top_units.size(), 1u);
    first.reset();
    // first has been reset, so its serial can no longer be read from it. It was made first and has
    // the lowest serial, which puts it at the start of the map.
    s.remove_unit(uint32_t(s.units.begin()->first));
    EXPECT_FALSE(s.has_live_top());
    EXPECT_TRUE(s.top_units.empty());
}

TEST_F(BattleSystem, CellListsAreSortedCachedAndDroppedOnChange)
{
    system_t& s = begin_battle(false, false);
    // A cell's number is its row times the floor width plus its column. With width 10, (7, 3)
    // becomes 37 and (2, 1) becomes 12.
    floor_size_scope size(10, 5);
    // Only units whose record has flag 0x02 are listed, which is why the unit of record 3 is
    // missing below.
    records[1].unit_flags = 0x02;
    records[2].unit_flags = 0x02;
    make(s, 1, 0x0100, 7, 3);
    make(s, 2, 0x0100, 2, 1);
    make(s, 3, 0x0100, 4, 4); // not listed
    EXPECT_EQ(s.unit_cells(), (std::vector<int32_t>{12, 37}));
    // A cell off the floor is not filtered out: (-1, 0) gives 0 * 10 - 1 = -1 and sorts first.
    auto off = make(s, 2, 0x0100, -1, 0);
    EXPECT_EQ(s.unit_cells(), (std::vector<int32_t>{-1, 12, 37})) << "adding a listed unit drops the cache";

    tovel::info::unitinf_t marker = data_test::unit_record(1015, 3), other = data_test::unit_record(77, 3);
    auto place = [&](const tovel::info::unitinf_t* data, int32_t x, int32_t y) {
        unit::lower_init_t init;
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = data;
        init.x = x;
        init.z = y;
        s.cell_index.add(std::make_shared<unit::lower_t>(init));
    };
    place(&marker, 3, 2);
    place(&other, 5, 2);
    // Only the object of record 1015 counts: (3, 2) gives 2 * 10 + 3 = 23. The other one, at cell
    // 25, is left out.
    EXPECT_EQ(s.special_object_cells(), (std::vector<int32_t>{23}));
    // Rectangles are x0, y0, x1, y1 with the far edges left out, so this one covers cell (3, 2)
    // alone. The next covers 24 and 25 and misses the marker.
    EXPECT_TRUE(s.rect_hits_cell_set({3, 2, 4, 3}));
    EXPECT_FALSE(s.rect_hits_cell_set({4, 2, 6, 3}));
    EXPECT_TRUE(s.rect_hits_cell_set({0, 0, 10, 5}));
    EXPECT_FALSE(s.rect_hits_cell_set({3, 2, 3, 3})) << "an empty rectangle";
}

TEST_F(BattleSystem, SpecialTrapsPreferTheFirstFinalCode)
{
    system_t& s = begin_battle(false, false);
    floor_size_scope size(10, 1);
    // Of the two rows only special gets subkind 2 below, which a trap needs to be considered at
    // all.
    tovel::info::unitinf_t special = data_test::unit_record(0x30000001, 3), plain = data_test::unit_record(0x30000002, 3);
    special.unit.weapon_types = 2; // byte 20: subkind 2
    auto trap = [&](const tovel::info::unitinf_t* data, int32_t x, int32_t code) {
        unit::lower_init_t init;
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = data;
        init.x = x;
        init.no = code;
        auto t = std::make_shared<unit::ltrap_t>(init);
        s.cell_index.add(t);
        return t;
    };
    EXPECT_EQ(s.find_any_special_trap().kind, -1);
    // This code alone is not enough: the trap is of the plain row, so the search passes over it.
    trap(&plain, 0, INT_MIN + 3);
    auto two = trap(&special, 1, INT_MIN + 2);
    auto one = trap(&special, 2, INT_MIN + 1);
    system_t::special_trap_t r = s.find_any_special_trap();
    EXPECT_EQ(r.trap, two) << "an INT_MIN+1 trap does not replace an INT_MIN+2 pick";
    EXPECT_EQ(r.kind, 4);
    // INT_MIN + 5 ends the search. The trap with INT_MIN + 7 that is added after it does not
    // replace it, although its number is higher.
    auto final_code = trap(&special, 3, INT_MIN + 5);
    trap(&special, 4, INT_MIN + 7);
    // The search starts from the result handed in. Trap, kind and code are replaced by what it
    // finds, while the 9 and the true come back untouched.
    r = s.find_special_trap({nullptr, -1, 0, 9, true});
    EXPECT_EQ(r.trap, final_code);
    EXPECT_EQ(r.code, INT_MIN + 5);
    EXPECT_EQ(r.word, 9);
    EXPECT_TRUE(r.byte);
}

TEST_F(BattleSystem, ScaledAmountsLeaveTopUnitsOutOfEntries49And50)
{
    // Entry 52 is the top factor. Entry 51 becomes 10 * 3 = 30, while 49 and 50 stay at 10 as long
    // as a top unit is on the list.
    write_config({{49, 10}, {50, 10}, {51, 10}}, {{52, 3.0f}});
    system_t& s = begin_battle(false, false);
    auto boss = make(s, 1, 0x0200);
    s.add_top_unit(boss);
    EXPECT_EQ(s.scaled_config_amount(49), 10);
    EXPECT_EQ(s.scaled_config_amount(50), 10);
    EXPECT_EQ(s.scaled_config_amount(51), 30);
    EXPECT_EQ(s.scaled_config_amount(999), 3) << "a missing entry counts 1";
    EXPECT_EQ(s.scaled_unit_amount(), 3);
}

TEST_F(BattleSystem, ScaledAmountsKeepTheRunsTopFactorAndReadEachBattlesRateFactor)
{
    write_config({}, {{52, 3.0f}, {56, 2.0f}});
    system_t& first = begin_battle(false, false);
    // Setting rate_index to 0 brings in entry 56 as a second factor: 10 * 3 * 2 = 60. A battle
    // that leaves the index alone applies the top factor only.
    first.rate_index = 0;
    EXPECT_EQ(first.scaled_amount(10, true), 60);
    end_battle();
    // New tables between battles (another data set, a reload): the top factor stays the one the
    // run read first; the rate factor is the new battle's.
    write_config({}, {{52, 5.0f}, {56, 4.0f}});
    system_t& second = begin_battle(false, false);
    EXPECT_EQ(second.scaled_amount(10, true), 30) << "the top factor is read once a run";
    // The second argument decides whether the top factor applies at all, so with false the 10
    // comes back as it is.
    EXPECT_EQ(second.scaled_amount(10, false), 10);
    second.rate_index = 0;
    // The old top factor meets the new rate factor: 10 * 3 * 4 = 120. With the new top factor it
    // would have been 200.
    EXPECT_EQ(second.scaled_amount(10, true), 120) << "the rate factor of the new tables";
    end_battle();
    // A fresh run reads the tables it finds.
    reset_run_top_reward_factor();
    system_t& third = begin_battle(false, false);
    // After the reset the factor is read anew: 10 * 5 = 50, with no rate factor because this
    // battle never sets the index.
    EXPECT_EQ(third.scaled_amount(10, true), 50);
}

TEST_F(BattleSystem, SpawnLevelsTakeTheDepthAndTheDifficultyOffset)
{
    tovel::info::difficultyinf_t d{};
    d.multipliers[3] = 1.0f;
    // Each pair is a depth limit and a level offset: up to depth 5, table a adds 2 and table b
    // takes 3 away. The last argument of spawn_level chooses table b.
    d.threshold_table_a[0] = {5, 2};
    d.threshold_table_b[0] = {5, -3};
    write_table<tovel::info::difficultyinf_t>(L"btDifficulty", {d});
    system_t& s = begin_battle(false, false);
    s.floor_info.depth = 4;
    // INT_MIN asks for the floor's depth as the base level, and mode 0 leaves the offset out. Mode
    // 1 then gives 4 + 2 = 6 from table a and 4 - 3 = 1 from table b.
    EXPECT_EQ(s.spawn_level(INT_MIN, 0, false), 4);
    EXPECT_EQ(s.spawn_level(INT_MIN, 1, false), 6);
    EXPECT_EQ(s.spawn_level(INT_MIN, 1, true), 1);
    // A level that is given replaces the depth as the base, 10 + 2 = 12, but the depth still
    // decides whether the offset applies.
    EXPECT_EQ(s.spawn_level(10, 1, false), 12);
    s.floor_info.depth = 6;
    EXPECT_EQ(s.spawn_level(10, 1, false), 10) << "past the table: no offset";
}

TEST_F(BattleSystem, TrapsTakeTheirLevelNumberAndConcealmentFromTheirRow)
{
    system_t& s = begin_battle(false, false);
    floor_size_scope size(8, 8);
    tovel::info::unitinf_t armour = data_test::unit_record(0x21000001, 8);
    // The counter is kept to show that the refusal happens before a serial is taken; the first
    // trap's serial is checked against the same value.
    const int32_t counter = s.serial_counter;
    EXPECT_EQ(s.add_trap(armour, {1, 1}, 0, 0), nullptr);
    EXPECT_EQ(s.serial_counter, counter) << "an item kind takes no serial";
    EXPECT_TRUE(s.cell_index.entries().empty());

    tovel::info::unitinf_t counted = data_test::unit_record(0x30000010, 4);
    counted.trap.subkind = 5;      // a refuge shows its number
    counted.trap.number = 3;
    counted.trap.level = 7;
    counted.appraisal_sign = 1;    // byte 71 bit 0: concealed
    // The lookup is global, so it is cleared again at the end of the test. Otherwise other tests
    // would get this name for every unit.
    unit::set_name_lookup([](int32_t) { return std::wstring(L"Spikes"); });
    auto t = std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 0, 0));
    ASSERT_NE(t, nullptr);
    // Objects on the floor carry 0x20000000 in their serial on top of the counter's value, which
    // keeps them apart from units numbered by the same counter.
    EXPECT_EQ(t->serial, 0x20000000 | counter);
    // A level of 0 in the call means the row's own, here 7. The calls below that pass 9 override
    // it.
    EXPECT_EQ(t->no, 7);
    EXPECT_EQ(t->ext, 1);
    EXPECT_EQ(t->short_name(), L"Spikes(3)");
    // The last argument governs concealment: 1 shows the trap even though its row conceals it,
    // while 0 and -1 leave the choice to the row.
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 9, 1))->ext, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 9, -1))->ext, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 9, 1))->no, 9);
    counted.appraisal_sign = 0;
    // The number is still 3 in the row, but subkind 1 does not show it, so the name has no "(3)".
    counted.trap.subkind = 1;
    auto plain = std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 0, -1));
    EXPECT_EQ(plain->ext, 0) << "the row does not conceal it";
    EXPECT_EQ(plain->short_name(), L"Spikes");
    unit::set_name_lookup(nullptr);

    tovel::info::unitinf_t marker = data_test::unit_record(1016, 2);
    // This first query fills the cache with an empty list. Without it, the check after add_trap
    // could not tell a dropped cache from one that was never made.
    EXPECT_TRUE(s.special_object_cells().empty());
    auto object = s.add_trap(marker, {4, 5}, 0, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(object), nullptr) << "other kinds lie as plain objects";
    // With width 8, the cell (4, 5) has the number 5 * 8 + 4 = 44.
    EXPECT_EQ(s.special_object_cells(), (std::vector<int32_t>{44})) << "the marker cache was dropped";
}

TEST_F(BattleSystem, LevelOrdersTakeTheSideOfTheUnit)
{
    system_t& s = begin_battle(false, false);
    auto player = make(s, 0, 0x0001, 2, 3), valet = make(s, 1, 0x0002, 5, 6);
    // With no second unit, the order names its one unit directly. The last argument is what comes
    // back in wait.
    auto p = act::make_change_lv_order(*player, nullptr, 7, 80.0, 90.0, 2, 4, true);
    EXPECT_TRUE(p->player);
    EXPECT_FALSE(p->valet);
    EXPECT_EQ(p->unit, uint32_t(player->serial));
    EXPECT_TRUE(p->wait);
    EXPECT_EQ(p->rect.x0, 2);
    // The area is one cell with the far edge left out: the player's row 3 gives y0 = 3 and y1 = 4.
    EXPECT_EQ(p->rect.y1, 4);
    EXPECT_EQ(p->camera_unit, uint32_t(player->serial));
    auto v = act::make_change_lv_order(*valet, player.get(), 7, 80.0, 90.0, 2, 4, false);
    EXPECT_FALSE(v->player);
    EXPECT_TRUE(v->valet);
    // With a second unit the single field stays 0 and both serials go into the list, the unit
    // itself first.
    EXPECT_EQ(v->unit, 0u);
    EXPECT_EQ(v->more_units, (std::vector<uint32_t>{uint32_t(valet->serial), uint32_t(player->serial)}));
    EXPECT_FALSE(v->wait);
}

// The turn flow's level change waits for the unit alone and shows the second unit; its line
// waits for the unit alone too, whichever units the level change names.
TEST_F(BattleSystem, TurnFlowLevelAndLogOrdersWaitForTheUnitAlone)
{
    system_t& s = begin_battle(false, false);
    auto player = make(s, 0, 0x0001, 2, 3), valet = make(s, 1, 0x0002, 5, 6);
    // Orders are stamped with the current serial. Both carry 41, so making an order does not
    // advance it. The value is global and is set back to 0 at the end.
    logic::rules_state().order_serial = 41;
    auto held = std::make_shared<int32_t>(1);
    const tovel::shared_wstring text = make_shared_wstring(L"grows");
    auto o = act::make_change_lv(*player, *valet, 7, 80.0, 90.0, 2, 4, true, -1, text, held);
    EXPECT_EQ(o->unit, uint32_t(player->serial));
    EXPECT_TRUE(o->more_units.empty());
    EXPECT_FALSE(o->pile);
    EXPECT_TRUE(o->wait);
    EXPECT_EQ(o->target, uint32_t(valet->serial));
    EXPECT_EQ(o->camera_unit, uint32_t(valet->serial));
    // The rectangle is the companion's cell (5, 6), although the order waits for the player at (2,
    // 3): waiting and showing are tied to different units.
    EXPECT_EQ(o->rect.x0, 5);
    EXPECT_EQ(o->rect.y0, 6);
    EXPECT_FALSE(o->player) << "the panel is the second unit's";
    EXPECT_TRUE(o->valet);
    EXPECT_EQ(o->level, 7);
    EXPECT_EQ(o->after, 80.0);
    EXPECT_EQ(o->maximum, 90.0);
    EXPECT_EQ(o->gained, 2);
    EXPECT_EQ(o->footer_kind, 4);
    EXPECT_TRUE(o->sound);
    EXPECT_EQ(o->look_unit, -1);
    EXPECT_EQ(o->serial, 41u);
    EXPECT_EQ(o->text, text);
    // Pointers are compared here, so the order must share the caller's object and not hold a copy
    // of it.
    EXPECT_EQ(o->held, held);
    auto line = act::make_log_order(*valet, text);
    EXPECT_EQ(line->unit, uint32_t(valet->serial));
    EXPECT_TRUE(line->more_units.empty());
    EXPECT_FALSE(line->pile);
    EXPECT_TRUE(line->wait);
    EXPECT_EQ(line->serial, 41u);
    EXPECT_EQ(line->text, text);
    EXPECT_EQ(line->delay, 0.0);
    logic::rules_state().order_serial = 0;
}

TEST_F(BattleSystem, FlashesSkipUnitsThatAreGone)
{
    system_t& s = begin_battle(false, false);
    auto a = make(s, 1, 0x0002, 1, 1), b = make(s, 2, 0x0002, 2, 2), c = make(s, 3, 0x0002, 3, 3);
    s.register_unit(a, 1);
    s.register_unit(b, 2);
    s.register_unit(c, 3);
    c->hp_value = 0.0; // flashes whatever its HP
    // Both steps are needed for b to be gone: while the battle or the test still held it, its
    // entry in the ordered units would give a live pointer and it would flash.
    s.remove_unit(uint32_t(b->serial));
    b.reset();
    act::action_t action;
    // The flash comes in two forms, sub-orders pushed into an action and orders queued in a list.
    // Both must pick the same two units, a and c.
    act::push_flash_all_units(action, s.ordered_units, s.walk_depth);
    ASSERT_EQ(action.suborders.size(), 2u);
    auto* first = dynamic_cast<act::flash_unit_so*>(action.suborders[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->effect, 25);
    EXPECT_EQ(first->first_unit, uint32_t(a->serial));
    EXPECT_EQ(first->second_rect.x0, 1);
    act::order_list_t orders;
    act::queue_flash_all_units(orders, s.ordered_units, s.walk_depth);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<act::flash_unit_t>(orders[1])->target, uint32_t(c->serial));

    std::vector<int32_t> ids;
    // This walk does look at HP, unlike the flashes: c is at 0 and is left out, so only a's id
    // remains.
    logic::for_each_live_unit_data_id(s.ordered_units, s.walk_depth, ids,
                                      [](std::vector<int32_t>& out, int32_t id) { out.push_back(id); });
    EXPECT_EQ(ids, (std::vector<int32_t>{records[1].id}));
}

TEST_F(BattleSystem, ActorSubOrdersCopyTheUnitsPlace)
{
    system_t& s = begin_battle(false, false);
    auto summoned = make(s, 1, 0x0100, 4, 7);
    summoned->dir = 3;
    act::suborder_list_t list;
    auto held = std::make_shared<int>(1);
    // The returned reference is to the sub-order that the list now owns, so it is good only while
    // the list keeps that entry.
    act::add_actor_t& so =
        act::make_add_actor_so(list, summoned, 2, 0.5, 1.5, {1, 2}, {{3, 0.25f, 0.75f}}, 9, true, held);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(so.cell_x, 4);
    EXPECT_EQ(so.cell_y, 7);
    EXPECT_EQ(so.direction, 3);
    EXPECT_EQ(so.unit_copy, summoned);
    EXPECT_EQ(so.list_a, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(so.list_b, (std::vector<act::aura_entry_t>{{3, 0.25f, 0.75f}}));
    ASSERT_EQ(so.held.size(), 1u);
    EXPECT_EQ(so.held[0], held);
}

TEST_F(BattleSystem, FloorItemsTakeTheAppraisalTheRunRemembers)
{
    write_table<tovel::info::unitinf_t>(L"btUnit", {data_test::plain_item(0x21000101, 9, 0x00)});
    system_t& s = begin_battle(false, false);
    floor_size_scope size(4, 4);
    const tovel::info::unitinf_t* herb = tovel::tables::btUnit.find(0x21000101);
    ASSERT_NE(herb, nullptr);
    tovel::data::item_t entry(herb, 0);
    // The appraisal state is a field of two bits, 3 and 4, hence the mask 0x18. Writing 0x08 there
    // gives (0x08 >> 3) & 3 = 1.
    entry.flags = (entry.flags & ~0x18u) | 0x08u; // appraisal state 1
    auto state_of = [](const tovel::data::item_t& i) { return (i.flags >> 3) & 3; };

    // This check has to come before the next call, after which the run remembers the kind and mode
    // 0 no longer keeps state 1.
    EXPECT_EQ(state_of(s.add_item(*herb, {1, 1}, 0, entry)->item), 1u) << "the run knows nothing yet";
    // The call is made for its effect and its result is ignored: it leaves the kind remembered for
    // the run, so the same entry is placed with state 2 afterwards.
    tovel::data::dungeon_kind_allows(herb->id);
    auto placed = s.add_item(*herb, {1, 2}, 0, entry);
    EXPECT_EQ(state_of(placed->item), 2u);
    EXPECT_EQ(placed->x, 1);
    EXPECT_EQ(placed->z, 2);
    EXPECT_EQ(state_of(s.add_item(*herb, {1, 1}, 1, entry)->item), 1u) << "mode 1 keeps the state";
    EXPECT_EQ(state_of(entry), 1u) << "the caller's entry is copied, not changed";
    // Two of the three items share the cell (1, 1); the index keeps both and does not replace the
    // first.
    EXPECT_EQ(s.cell_index.entries().size(), 3u);
}

TEST_F(BattleSystem, KindWalksReadTheUnits)
{
    system_t& s = begin_battle(false, false);
    auto a = make(s, 1, 0x0002), b = make(s, 2, 0x0002);
    s.register_unit(a, 1);
    s.register_unit(b, 2);
    a->dp_consumer = 1;
    a->hp_value = 0.0;
    EXPECT_FALSE(logic::any_live_kind134_unit(s.ordered_units, s.walk_depth)) << "a unit at 0 HP does not count";
    a->hp_value = 10.0;
    b->dp_consumer = 1;
    b->linked_skill_id = 0x22000007;
    bool any = false, matched = false;
    // any tells that some live unit consumes DP, while matched and the return value tell that one
    // of them is bound to this very skill. Only b has the link, so a on its own would set any
    // alone.
    EXPECT_TRUE(logic::kind134_bound_to_skill(s.ordered_units, s.walk_depth, any, 0x22000007, matched));
    EXPECT_TRUE(any);
    EXPECT_TRUE(matched);
    // Both flags are passed by reference, so they are cleared to keep the first call's answers out
    // of the second.
    any = matched = false;
    EXPECT_FALSE(logic::kind134_bound_to_skill(s.ordered_units, s.walk_depth, any, 0x22000008, matched));
    EXPECT_TRUE(any);
    EXPECT_FALSE(matched);
    std::vector<system_t::unit_ptr> bound;
    logic::collect_live_kind134_units(s.ordered_units, s.walk_depth, bound);
    EXPECT_EQ(bound.size(), 2u);

    EXPECT_FALSE(logic::any_unit_in_condition(s.ordered_units, s.walk_depth, 0x24000028));
    EXPECT_TRUE(logic::any_unit_in_condition(s.ordered_units, s.walk_depth, 0x24000012, 0x24000021, true))
        << "nobody carries either: the caller's default";
    b->conditions.insert({4, {0x24000021, 1, nullptr, nullptr, 1.0}});
    // b carries the second of the two ids, which is enough. The default is false here, so the true
    // can only come from the unit.
    EXPECT_TRUE(logic::any_unit_in_condition(s.ordered_units, s.walk_depth, 0x24000012, 0x24000021, false));
    EXPECT_FALSE(logic::any_unit_in_condition(s.ordered_units, s.walk_depth, 0x24000012));
}

TEST_F(BattleSystem, TheWalksOverEveryUnitSeeTheBattlesUnitsAsTheyAre)
{
    system_t& s = begin_battle(false, false);
    auto player = make(s, 1, 0x0001), enemy = make(s, 2, 0x0100);
    logic::unit_map_t<unit_t>& every = s.every_unit_map();
    ASSERT_EQ(every.size(), 2u) << "every unit, not only the companions in their order";
    // The map is ordered by serial, and the player was made first.
    EXPECT_EQ(every.begin()->second.lock(), player);
    EXPECT_TRUE(s.ordered_units.empty());
    // A unit of neither side that consumes DP counts for the walk over every unit.
    enemy->dp_consumer = 1;
    EXPECT_TRUE(logic::any_live_kind134_unit(s.every_unit_map(), s.every_unit_walk_depth));
    EXPECT_FALSE(logic::any_live_kind134_unit(s.ordered_units, s.walk_depth));

    // A unit that joins while a walk over every unit runs is not put into the map under the walk;
    // the next walk sees it.
    std::shared_ptr<plain_unit_t> joined;
    size_t seen = 0;
    logic::walk_units(s.every_unit_map(), s.every_unit_walk_depth, [&](uint32_t, unit_t&) {
        // The guard lets only the first visit add a unit, so the walk cannot go on making new
        // ones.
        if (!joined)
            joined = make(s, 3, 0x0100);
        // The size is read after the join and must still be 2. Adding to the map in the middle of
        // a walk would change it under the walk's feet.
        seen = s.every_unit_map().size();
        return false;
    });
    EXPECT_EQ(seen, 2u);
    EXPECT_EQ(s.every_unit_map().size(), 3u);
    s.remove_unit(uint32_t(enemy->serial));
    EXPECT_EQ(s.every_unit_map().count(uint32_t(enemy->serial)), 0u) << "a removed unit leaves the map";
    EXPECT_FALSE(logic::any_live_kind134_unit(s.every_unit_map(), s.every_unit_walk_depth))
        << "though the test still holds it";
}

TEST_F(BattleSystem, SpawnedEnemiesTakeTheFloorsLevelAndTheirSide)
{
    tovel::info::difficultyinf_t d{};
    d.multipliers[3] = 1.0f;
    d.threshold_table_a[0] = {5, 2};
    write_table<tovel::info::difficultyinf_t>(L"btDifficulty", {d});
    write_config({{121, 3}});
    // The spawn request takes a pointer to a table row, so the record is written to btUnit and
    // looked up there once the battle has begun.
    write_table<tovel::info::unitinf_t>(L"btUnit", {records[1]});
    system_t& s = begin_battle(false, false);
    s.floor_info.depth = 4;
    const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(records[1].id);
    system_t::spawn_request_t r;
    r.record = record;
    r.cell = {-3, 2};
    // Level mode 1 adds the difficulty's offset to the base level. With mode 0 further down, the
    // given 10 stays 10.
    r.level_mode = 1;
    auto plain = s.spawn_unit(r);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->level(), 6) << "depth 4 plus the difficulty's offset 2";
    EXPECT_EQ(second_flag_byte(*plain), 1);
    EXPECT_EQ(s.unit_by_id(record->id, false), plain);
    EXPECT_FALSE(s.has_live_top());

    r.strong = true;
    r.level = 10;
    r.level_mode = 0;
    auto strong = s.spawn_unit(r);
    // The second byte of the type word tells the spawns apart: 1 for a plain enemy, 2 for a strong
    // one, 0x0C for a mutant.
    EXPECT_EQ(second_flag_byte(*strong), 2);
    EXPECT_EQ(strong->level(), 10);
    EXPECT_TRUE(s.has_live_top()) << "a strong unit is a top unit";

    // The request is reused, so the strong mark has to be taken back. Level 10 stays in it, which
    // makes the mutant's level 10 + 3 = 13.
    r.strong = false;
    r.mutant = true;
    auto mutant = s.spawn_unit(r);
    EXPECT_EQ(second_flag_byte(*mutant), 0x0C);
    EXPECT_EQ(mutant->level(), 13) << "btConfig 121 is added for mutants";
    // A request without a record makes no unit.
    EXPECT_EQ(s.spawn_unit({}), nullptr);
}

TEST_F(BattleSystem, CompanionsJoinTurnedFromThePlayer)
{
    records[1].kind = 1;
    write_table<tovel::info::unitinf_t>(L"btUnit", {records[0], records[1]});
    system_t& s = begin_battle(false, false);
    tovel::battle::logic::grid_floor_t floor(6, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            floor.set(x, y, tovel::battle::logic::floor_cell_t{0, 1, true});
    // The battle only points to this local floor. The pointer is cleared at the end of the test
    // because the battle lives on until TearDown, when the floor is already gone.
    s.floor_view.cells = &floor;
    EXPECT_EQ(s.add_valet(records[1].id, {2, 2}, false, false, true), nullptr) << "no player";
    auto player = make_player(s, 0);
    player->move_to(2, 2);
    // Directions run from 0 to 7, and the companion is turned two steps on from the player's, so 7
    // is the value that tests the wrap.
    player->dir = 7;
    EXPECT_EQ(s.add_valet(records[1].id, {2, 2}, false, false, true), nullptr) << "not in the party";
    tovel::data::add_valet(records[1].id, 1);
    // Placed at the player's own cell, the companion stands beside him, never on him.
    auto valet = s.add_valet(records[1].id, {2, 2}, false, false, true);
    ASSERT_NE(valet, nullptr);
    EXPECT_EQ(valet->dir, 1) << "facing 7 + 2 wraps to 1";
    EXPECT_FALSE(valet->x == 2 && valet->z == 2) << "on the player's cell";
    EXPECT_LE(std::abs(valet->x - 2), 1);
    EXPECT_LE(std::abs(valet->z - 2), 1);
    EXPECT_EQ(s.first_unit(true), valet);
    EXPECT_EQ(valet->effective_hp(), valet->max_hp()) << "joins unhurt";
    EXPECT_EQ(s.add_valet(records[1].id, {3, 3}, true, false, true), nullptr) << "already a unit";
    s.floor_view.cells = nullptr;
}

TEST_F(BattleSystem, TheSelectedItemGoesToAnEnemy)
{
    write_table<tovel::info::unitinf_t>(L"btUnit", {records[1], data_test::plain_item(0x21000101, 9)});
    system_t& s = begin_battle(false, false);
    system_t::spawn_request_t r;
    r.record = tovel::tables::btUnit.find(records[1].id);
    auto enemy = std::dynamic_pointer_cast<unit::enemy_unit_t>(s.spawn_unit(r));
    ASSERT_NE(enemy, nullptr);
    EXPECT_FALSE(carry_selected_item(s, records[1].id)) << "nothing selected";
    tovel::data::bag().edit().add_or_stack(tovel::data::item_t(tovel::tables::btUnit.find(0x21000101), 2));
    ASSERT_TRUE(tovel::data::select_entry_at(tovel::data::bag(), 1));
    // The enemy is looked up before the item is given up, so a wrong id costs nothing and the next
    // call can still use the selection.
    EXPECT_FALSE(carry_selected_item(s, 0x7777)) << "no such enemy";
    ASSERT_NE(tovel::data::selected_container_entry(), nullptr) << "a refusal keeps the selection";

    lua_State* L = luaL_newstate();
    register_btl_lua_ext(L);
    const std::string chunk = "return _BTL_CarryEnemy(" + std::to_string(records[1].id) + ")";
    // When the chunk fails, Lua leaves the message on top of the stack, which is what the
    // assertion prints.
    ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    // Success clears the selection, and the check below finds the item with the enemy.
    EXPECT_EQ(tovel::data::selected_container_entry(), nullptr);
    EXPECT_TRUE(enemy->any_state_id([](const tovel::data::item_t& i) { return i.id == 0x21000101; }));
    // A string in place of the id raises a Lua error and does not return false, so a script can
    // tell a wrong argument from a refusal.
    EXPECT_NE(luaL_dostring(L, "return _BTL_CarryEnemy('x')"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("argument #1 is 'string'; 'number' expected"), std::string::npos);
    lua_close(L);
}

TEST_F(BattleSystem, BoundCompanionsLeaveTheActivePartyWithTheBattle)
{
    system_t& s = begin_battle(false, false);
    auto bound = make(s, 1, 0x0002), free = make(s, 2, 0x0002), fallen = make(s, 3, 0x0002);
    s.register_unit(bound, 1);
    s.register_unit(free, 2);
    s.register_unit(fallen, 3);
    bound->conditions.insert({131, {0x24000131, 1, nullptr, nullptr, 1.0}});
    fallen->conditions.insert({131, {0x24000131, 1, nullptr, nullptr, 1.0}});
    // fallen carries the same condition as bound but is at 0 HP. Only a live bound companion is
    // taken out, so its id stays in the active party along with free's.
    fallen->hp_value = 0.0;
    tovel::data::active_valets().edit() = {records[1].id, records[2].id, records[3].id};
    end_battle();
    EXPECT_EQ(tovel::data::active_valets().get(), (std::set<int32_t>{records[2].id, records[3].id}));
}

TEST_F(BattleSystem, TargetsSnapshotTheUnit)
{
    system_t& s = begin_battle(false, false);
    // The word combines a companion's low byte 0x02 with 0x01 in the second byte, and the target
    // must copy it whole.
    auto u = make(s, 1, 0x0102, 3, 4);
    u->conditions.insert({0, {0x24000005, 1, nullptr, nullptr, 1.0}});
    u->hidden = 1;
    act::unit_t t = act::make_target(*u);
    EXPECT_EQ(t.unit, uint32_t(u->serial));
    EXPECT_EQ(t.kind_id, uint32_t(records[1].id));
    EXPECT_EQ(t.flags, 0x0102u);
    EXPECT_TRUE(t.carries_passive);
    EXPECT_TRUE(t.own_flag);
    EXPECT_TRUE(t.unlinked) << "hidden without a link";
    // Both rectangles cover the unit's cell (3, 4) with the far edge left out, so y1 is 5.
    EXPECT_EQ(t.rect_before.x0, 3);
    EXPECT_EQ(t.rect_after.y1, 5);
    EXPECT_EQ(t.hp, nullptr);
    u->move_to(6, 6);
    EXPECT_EQ(t.rect_after.x0, 3) << "a snapshot, not a view of the unit";
}
