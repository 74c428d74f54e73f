// The companions' order keys, the long-stay turn warnings and where a player placed without a
// cell stands.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "battle/logic/range_floor.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "tests/battle/plain_unit.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;
using battle_test::plain_unit_t;
using tovel::battle::unit::unit_init_t;

namespace {

// Tests three separate parts of a battle system, each on a system made for the case. Plain units
// are registered, normalised or reordered and then read back in map order; the warnings are driven
// by setting the turn count and calling the check, with hooks that write into the fixture's lists;
// the start cell is asked for with different floors set in the system's view. Units are given
// pointers to the system and to the fixture's records, so both must outlive them.
class UnitOrder : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"unit_order"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        // All six are added before any unit is made, since units point into this vector and a
        // later push_back could move its elements.
        for (int i = 0; i < 6; ++i)
            records.push_back(data_test::unit_record(0x11000000 + i, 2));
    }
    std::shared_ptr<plain_unit_t> make(system_t& s, size_t i)
    {
        unit_init_t init;
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = &records[i];
        init.type = 0x0002;
        auto u = std::make_shared<plain_unit_t>(init);
        u->type = 0x0002;
        s.add_unit(u);
        return u;
    }
    // The units of ordered_units in map order with their keys.
    std::vector<std::pair<const unit::unit_t*, std::pair<uint32_t, bool>>> order(system_t& s)
    {
        std::vector<std::pair<const unit::unit_t*, std::pair<uint32_t, bool>>> out;
        for (const auto& [word, weak] : s.ordered_units)
            if (auto u = weak.lock())
                out.push_back({u.get(), s.order_key_of(*u)});
        return out;
    }
    std::vector<tovel::info::unitinf_t> records;
};

TEST_F(UnitOrder, ATakenKeyGivesTheKeyAfterTheGreatest)
{
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    auto a = make(s, 0), b = make(s, 1), c = make(s, 2);
    s.register_unit_keyed(a, 4, false);
    s.register_unit_keyed(b, 9, false);
    s.register_unit_keyed(c, 4, false);
    const auto o = order(s);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[2].first, c.get());
    // Key 4 is held by a, and c gets 10, one past b's 9, not the free 5.
    EXPECT_EQ(o[2].second, std::make_pair(10u, false));
    EXPECT_EQ(s.turn_order_key(*c), std::make_pair(10, 0));
    // Registering a unit again keeps its key.
    s.register_unit_keyed(a, 50, false);
    EXPECT_EQ(s.order_key_of(*a), std::make_pair(4u, false));
    EXPECT_EQ(s.walk_depth, 0);
}

TEST_F(UnitOrder, NormalisingKeepsFlagOrderAndMakesKeysIncrease)
{
    struct case_t {
        std::vector<std::pair<uint32_t, bool>> given;
        std::vector<std::pair<uint32_t, bool>> expected; // in map order
        std::vector<size_t> units;                        // which given unit stands there
    } cases[] = {
        {{{5, false}, {3, false}, {1, true}}, {{3, false}, {5, false}, {1, true}}, {1, 0, 2}},
        {{{2, false}, {2, false}}, {{2, false}, {3, false}}, {0, 1}},
        {{{1, true}, {1, true}, {0, false}}, {{0, false}, {1, true}, {2, true}}, {2, 0, 1}},
    };
    // Keys rise inside each flag, not across it, so (1, true) stays behind (5, false) unchanged.
    // In the second case registration has already moved the second 2 to 3; in the third the second
    // (1, true) ends as 2.
    for (const case_t& c : cases) {
        const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
        std::vector<std::shared_ptr<plain_unit_t>> units;
        for (size_t i = 0; i < c.given.size(); ++i) {
            units.push_back(make(s, i));
            s.register_unit_keyed(units.back(), c.given[i].first, c.given[i].second);
        }
        s.normalize_unit_order();
        const auto o = order(s);
        ASSERT_EQ(o.size(), c.expected.size());
        for (size_t i = 0; i < o.size(); ++i) {
            EXPECT_EQ(o[i].second, c.expected[i]) << i;
            EXPECT_EQ(o[i].first, units[c.units[i]].get()) << i;
        }
    }
}

TEST_F(UnitOrder, RestoredCompanionsComeAfterEveryOtherUnit)
{
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    auto a = make(s, 0), b = make(s, 1), c = make(s, 2);
    s.register_unit_keyed(a, 7, false);
    // b and c are not registered, they only have turn keys; c's 1 sorts it before b's 2 although b
    // is listed first, and they take 8 and 9 after a's 7. The null entry takes no key.
    s.turn_keys[uint32_t(b->serial)] = {2, 0};
    s.turn_keys[uint32_t(c->serial)] = {1, 0};
    s.reorder_valets({b, nullptr, c});
    const auto o = order(s);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].first, a.get());
    EXPECT_EQ(o[1].first, c.get());
    EXPECT_EQ(o[1].second, std::make_pair(8u, false));
    EXPECT_EQ(o[2].first, b.get());
    EXPECT_EQ(o[2].second, std::make_pair(9u, false));
}

// ---- turn warnings ----

class TurnWarnings : public UnitOrder {
protected:
    void SetUp() override
    {
        UnitOrder::SetUp();
        // Level 1's threshold is the 20 here, as the second test reads back. 15 turns reach level
        // 0 alone, while 25 or 40 are past both.
        write_config({{53, 2}, {54, 10}, {57, 20}}, {{55, 0.25f}, {58, 0.5f}});
    }
    void hook(system_t& s)
    {
        s.warning_hooks.log = [this](const std::wstring& line) { logs.push_back(line); };
        s.warning_hooks.miasma = [this](int32_t level, bool quiet) { miasma.push_back({level, quiet}); };
    }
    std::vector<std::wstring> logs;
    std::vector<std::pair<int32_t, bool>> miasma;
};

TEST_F(TurnWarnings, APassedLastThresholdAnnouncesItsLevelOnce)
{
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    hook(s);
    s.ex_turns = 25;
    s.check_turn_warnings(false);
    ASSERT_EQ(miasma.size(), 1u);
    // With 25 turns level 0 is skipped: one check goes straight to level 1, the last, and sets
    // aux_flag.
    EXPECT_EQ(miasma[0], std::make_pair(1, false));
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_EQ(s.rate_index, 1);
    EXPECT_TRUE(s.aux_flag);
    s.ex_turns = 40;
    s.check_turn_warnings(false);
    // Checked twice, because one check may only work out the next threshold, as the test below
    // shows, and leave the announcing to the one after.
    s.check_turn_warnings(false);
    EXPECT_EQ(miasma.size(), 1u);
}

TEST_F(TurnWarnings, AQuietCheckAnnouncesWithoutALogLineAndTheNextLevelFollows)
{
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    hook(s);
    s.ex_turns = 15;
    s.check_turn_warnings(true);
    ASSERT_EQ(miasma.size(), 1u);
    EXPECT_EQ(miasma[0], std::make_pair(0, true));
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(s.rate_index, 0);
    EXPECT_FALSE(s.aux_flag);
    s.check_turn_warnings(false); // computes the threshold 20 for level 1
    EXPECT_EQ(miasma.size(), 1u);
    EXPECT_EQ(s.warning_threshold, 20);
    // Exactly the threshold is enough: 20 turns against 20 announces level 1.
    s.ex_turns = 20;
    s.check_turn_warnings(false);
    ASSERT_EQ(miasma.size(), 2u);
    EXPECT_EQ(miasma[1], std::make_pair(1, false));
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(TurnWarnings, NoWarningOnAFloorOfType2OrWithoutLevels)
{
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    hook(s);
    // The type sits above the low 16 bits; 100 turns would pass both thresholds on another floor.
    s.floor_info.number_and_type = 2u << 16;
    s.ex_turns = 100;
    s.check_turn_warnings(false);
    EXPECT_TRUE(miasma.empty());
    // The empty config is written before the second system is made, and that system is checked
    // twice so that a threshold worked out by the first call would show in the second.
    write_config({});
    const auto t_owner = make_system(true, false);
    system_t& t = *t_owner;
    hook(t);
    t.ex_turns = 100;
    t.check_turn_warnings(false);
    t.check_turn_warnings(false);
    EXPECT_TRUE(miasma.empty());
    EXPECT_EQ(t.rate_index, -1);
}

// ---- the player's cell without coordinates ----

TEST_F(UnitOrder, PlayerStartCell)
{
    tovel::battle::logic::grid_floor_t floor(20, 10);
    auto room = [&](int32_t n, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // The upper bounds are exclusive: room 1 covers x 1 to 5 and y 1 to 3, so its middle is
        // (3, 2); room 2 covers 10 to 16 and 2 to 8, middle (13, 5).
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                floor.set(x, y, {0, n, true});
    };
    room(1, 1, 1, 6, 4);
    room(2, 10, 2, 17, 9);
    floor.exits = {{}, {}};
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    s.floor_view.cells = &floor;
    const auto before = s.generators.rlocate;
    const tovel::stratum::grid_point_t a = s.player_start_cell({INT_MIN, INT_MIN});
    const tovel::stratum::grid_point_t b = s.player_start_cell({INT_MIN, INT_MIN});
    EXPECT_EQ(a, b); // the generator is not advanced
    EXPECT_EQ(s.generators.rlocate, before);
    auto copy = before;
    // One draw picks the room by its remainder with the two rooms: even gives the first, odd the
    // second.
    const bool second = copy() % 2 == 1;
    EXPECT_EQ(a, (second ? tovel::stratum::grid_point_t{13, 5} : tovel::stratum::grid_point_t{3, 2}));
    // Only x unset: the room's middle column, y kept.
    const tovel::stratum::grid_point_t c = s.player_start_cell({INT_MIN, 7});
    EXPECT_EQ(c.x, a.x);
    // 7 lies outside room 1's rows, 1 to 3, so a given y is kept without being fitted to the room.
    EXPECT_EQ(c.y, 7);
    // Both given: kept.
    EXPECT_EQ(s.player_start_cell({4, 4}), (tovel::stratum::grid_point_t{4, 4}));

    // A floor without rooms: its centre cell.
    tovel::battle::logic::grid_floor_t open(9, 7);
    s.floor_view.cells = &open;
    // 9 / 2 and 7 / 2 in whole numbers give (4, 3).
    EXPECT_EQ(s.player_start_cell({INT_MIN, INT_MIN}), (tovel::stratum::grid_point_t{4, 3}));
    // No floor at all.
    s.floor_view.cells = nullptr;
    EXPECT_EQ(s.player_start_cell({INT_MIN, INT_MIN}), (tovel::stratum::grid_point_t{0, 0}));
}

} // namespace
