// Target resolution: the special range ids, the pick-one, walk and farthest shapes, the area
// ids, and the small rules (cell picking, areas for units, straight lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "battle/logic/direction.h"
#include "battle/logic/range_table.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/targeting.h"
#include "battle/logic/targeting_local.h"
#include "battle/logic/turn_support.h"
#include "battle/unit/hug.h"
#include "foundation/platform/random.h"
#include "tests/battle/battle_test_support.h"
#include "tests/battle/rules_test_support.h"

using namespace tovel::battle::logic;
using rules_test::RulesTest;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

namespace {

using cells_t = std::vector<grid_point_t>;

// Resolves skills against a small table of shapes on a walled floor and checks which cells, areas
// and units come out. The Targeting fixture decodes the table into the shared rules state, lays
// the floor and places the user. Its resolve helper then runs one full resolution with a freshly
// seeded generator. Some tests skip that path and call the smaller steps directly on a
// resolution_t, and the last fixture installs its own table to test the search for a facing. The
// ids below are the table's keys, written there in decimal.
constexpr int32_t ring = 0x22000010;     // the eight neighbours
constexpr int32_t line_up = 0x22000011;  // pick one unit along a line up
constexpr int32_t walk = 0x22000012;     // walked until blocked, along a line right
constexpr int32_t farthest = 0x22000013; // the farthest of a line right
constexpr int32_t empty = 0x22000014;
constexpr int32_t sides = 0x22000015;    // the left and right neighbours
constexpr int32_t plus = 0x22000020; // an area: the cell and its four neighbours

// Builds a zeroed record and fills in only what target resolution needs here: base goes to
// linked_id and names the shape of cells to aim at, area goes to second_id. Tests that need
// another relation pass their own byte84.
tovel::info::skillinf_t skill(int32_t base, int32_t area, uint8_t byte84 = 0x30)
{
    tovel::info::skillinf_t s{};
    s.id = 0x22000100;
    s.linked_id = base;
    s.second_id = area;
    reinterpret_cast<uint8_t*>(&s)[84] = byte84; // relation type 3 by default
    reinterpret_cast<uint8_t*>(&s)[80] = 0x04;   // the full shape
    return s;
}

class Targeting : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // JSON keys must be strings, so the ids appear in decimal: 570425360 is 0x22000010, the
        // ring. Each record holds a flag number and a flat list of x, y offsets from the user. In
        // this table 256 goes with pick one, 16384 with walk and 8192 with farthest, while 0 is a
        // plain shape.
        const std::vector<uint8_t> table = battle_test::encode_json_text(R"({
            "570425360": {"1": [0, [0,-1, 1,-1, 1,0, 1,1, 0,1, -1,1, -1,0, -1,-1]]},
            "570425361": {"1": [256, [0,-1, 0,-2, 0,-3, 0,-4]]},
            "570425362": {"1": [16384, [1,0, 2,0, 3,0, 4,0]]},
            "570425363": {"1": [8192, [1,0, 2,0, 3,0]]},
            "570425364": {"1": [0, []]},
            "570425365": {"1": [0, [1,0, -1,0]]},
            "570425376": {"1": [0, [0,0, 1,0, -1,0, 0,1, 0,-1]]},
            "570425585": {"1": [0, [0,0]]}
        })");
        rules_state().ranges = std::make_unique<range_table_t>(decode_range_table(table.data(), table.size()));
        // Cells marked a can be walked on and # blocks. There are 7 + 7 + 6 + 7 = 27 open cells,
        // and the one inner wall is at (4,3). Several tests rely on that count and that wall.
        set_floor({"#########",
                   "#aaaaaaa#",
                   "#aaaaaaa#",
                   "#aaa#aaa#",
                   "#aaaaaaa#",
                   "#########"});
        // Most expected cells below are table offsets added to this position, (3,4).
        user = add(3, 4, 0x01);
    }
    // Runs one resolution for the user. The area id is passed on its own as well as inside the
    // skill, so callers normally give the same value twice.
    action_targets_t resolve(const tovel::info::skillinf_t& s, bool keep_empty, uint32_t area_id,
                             uint64_t area_state = xorshift64_t::default_state, uint32_t request_id = 0,
                             bool wide_search = false)
    {
        action_targets_t out;
        range_request_t request;
        request.id = request_id;
        seeded_range_t area;
        area.id = area_id;
        // The generator is seeded anew on every call, so two calls with the same state draw the
        // same numbers.
        area.rng.set_state(area_state);
        resolve_action_targets(out, s, request, false, *user, 0, keep_empty, wide_search, false, area);
        return out;
    }
    std::shared_ptr<rules_test::plain_unit_t> user;
};

TEST_F(Targeting, AnEmptyShapeGivesOneDefaultAreaWhenKept)
{
    const action_targets_t kept = resolve(skill(empty, 0x22000020), true, plus);
    EXPECT_TRUE(kept.cells.empty());
    ASSERT_EQ(kept.areas.size(), 1u);
    // With no cells to aim at, the kept area is the user's own cell, (3,4), with no units in it.
    // Without keep_empty the same skill gives no area.
    EXPECT_EQ(kept.areas[0].rect, (grid_rect_t{3, 4, 4, 5}));
    EXPECT_TRUE(kept.areas[0].units.empty());
    EXPECT_TRUE(resolve(skill(empty, plus), false, plus).areas.empty());
    EXPECT_TRUE(resolve(skill(0x22000099, plus), false, plus).cells.empty()) << "no record, no cells";
}

TEST_F(Targeting, SpecialRequestIds)
{
    auto enemy = add(5, 1, 0x0100);
    auto dead = add(6, 2, 0x0100);
    // Below 1 HP the unit counts as dead, so its cell (6,2) must be missing from the unit
    // positions further down.
    dead->hp_value = 0.5;
    const tovel::info::skillinf_t s = skill(ring, plus);
    {
        const action_targets_t every = resolve(s, false, range_default_area, xorshift64_t::default_state, range_every_cell);
        EXPECT_EQ(every.cells.size(), 27u) << "every passable cell";
        EXPECT_EQ(every.fixed, 1);
        const action_targets_t but = resolve(s, false, range_default_area, xorshift64_t::default_state,
                                             range_every_cell_but_user);
        EXPECT_EQ(but.cells.size(), 26u);
        EXPECT_EQ(std::count(but.cells.begin(), but.cells.end(), grid_point_t{3, 4}), 0) << "never the user's cell";
    }
    // The sort goes by row first, so (5,1) comes before (3,4). The user is already among the live
    // units, so the variant that adds the player gives the same list without a duplicate.
    EXPECT_EQ(resolve(s, false, range_default_area, 0, range_unit_positions).cells, (cells_t{{5, 1}, {3, 4}}))
        << "live units only, sorted";
    EXPECT_EQ(resolve(s, false, range_default_area, 0, range_unit_positions_and_player).cells,
              (cells_t{{5, 1}, {3, 4}}));
    // The stored values are cell indexes on a floor 9 cells wide: 10 is 1 * 9 + 1, so (1,1), and
    // 12 is (3,1). The floor has 54 cells, so 9999 is past its end, and the unset cell it gives
    // sorts first.
    rules_state().stored_cells = {10, 9999, 12};
    EXPECT_EQ(resolve(s, false, range_default_area, 0, range_stored_cells).cells,
              (cells_t{{INT_MIN, INT_MIN}, {1, 1}, {3, 1}}))
        << "an index past the floor reads as an unset cell";
    (void)enemy;
}

TEST_F(Targeting, TheObjectCentreOfMarkedFloorObjects)
{
    // The reference changes the fixture's own record in place, so the traps and the passive below
    // refer to the same marker id.
    tovel::info::unitinf_t& marker = records.at(40);
    marker = data_test::unit_record(0x11000900, 12);
    battle->add_trap(marker, {1, 1}, 1, 0);
    battle->add_trap(marker, {5, 2}, 1, 0);
    tovel::info::skillinf_t s = skill(range_object_centre, plus);
    tovel::info::passiveinf_t p = data_test::passive(0x23000300, 164);
    // The passive is tied to this skill through param and to the marked objects through param2.
    p.param = s.id;
    p.param2 = marker.id;
    p.param3 = 1;
    user->passives = std::make_shared<tovel::data::passive_map_t>();
    // The map entry keeps a pointer to the local p, so p has to stay alive until the skill has
    // been resolved.
    user->passives->emplace(164, std::make_pair(tovel::data::passive_t{p.id, 1, &p}, 1u));
    const action_targets_t out = resolve(s, true, plus);
    // The mean of (1.5, 0, 1.5) and (5.5, 0, 2.5) is (3.5, 0, 2), cut to the cell (3, 2).
    EXPECT_EQ(out.cells, (cells_t{{3, 2}}));
    EXPECT_EQ(out.fixed, 1);
    float c[3];
    // An empty list has no centre, so the function reports false and the output array is not read.
    EXPECT_FALSE(bounding_sphere_centre({}, c));
}

TEST_F(Targeting, PickOneKeepsTheNearestUnit)
{
    // Both units stand on the line up from (3,4): the near one two cells away at (3,2), the far
    // one three cells away at (3,1).
    auto far_unit = add(3, 0 + 1, 0x0100);
    auto near_unit = add(3, 2, 0x0100);
    const action_targets_t out = resolve(skill(line_up, range_default_area), true, range_default_area);
    EXPECT_EQ(out.picked, 1);
    ASSERT_EQ(out.areas.size(), 2u) << "the default area: one area per unit in the cells";
    // Stepping up from the user along its facing meets the nearer unit first.
    const action_targets_t chosen = resolve(skill(line_up, plus), true, plus);
    ASSERT_EQ(chosen.areas.size(), 1u);
    EXPECT_EQ(chosen.areas[0].rect, (grid_rect_t{3, 2, 4, 3}));
    // The plus around (3,2) also covers (3,1), where the other unit stands, so the list is
    // searched and not compared as a whole.
    const auto& units = chosen.areas[0].units;
    EXPECT_NE(std::find(units.begin(), units.end(), near_unit), units.end());
    (void)far_unit;
}

TEST_F(Targeting, WalkStopsAtTheFirstImpassableCell)
{
    // From (1,3) the line runs over (2,3), (3,3), (4,3) and (5,3). The last one is open floor, but
    // the walk ends at the wall and does not reach it.
    user->move_to(1, 3);
    const action_targets_t out = resolve(skill(walk, plus), true, plus);
    EXPECT_EQ(out.walked, 1);
    EXPECT_EQ(out.cells, (cells_t{{2, 3}, {3, 3}})) << "(4,3) is a wall";
    ASSERT_EQ(out.areas.size(), 1u);
    EXPECT_EQ(out.areas[0].rect, (grid_rect_t{3, 3, 4, 4})) << "the last cell walked";
}

TEST_F(Targeting, FarthestCell)
{
    const action_targets_t out = resolve(skill(farthest, plus), true, plus);
    ASSERT_EQ(out.areas.size(), 1u);
    // The line from (3,4) ends at (6,4). The rectangle is just the chosen cell, although the plus
    // around it has five.
    EXPECT_EQ(out.areas[0].rect, (grid_rect_t{6, 4, 7, 5}));
}

TEST_F(Targeting, AKind26PassiveKeepsTheCellsTheUserFaces)
{
    // Around the user at (3,4): a unit above, one to the right and one to the left.
    auto up = add(3, 3, 0x0100);
    auto right = add(4, 4, 0x0100);
    auto left = add(2, 4, 0x0100);
    tovel::info::passiveinf_t p = data_test::passive(0x23000301, 26);
    // A new map is made on each call, so nothing from an earlier case remains. The entry points at
    // p, which lives as long as the test.
    auto give_passive = [&] {
        user->passives = std::make_shared<tovel::data::passive_map_t>();
        user->passives->emplace(26, std::make_pair(tovel::data::passive_t{p.id, 1, &p}, 1u));
    };
    const int facing_up = dir8_from_vector(0.0f, -1.0f);
    const int facing_right = dir8_from_vector(1.0f, 0.0f);
    const int facing_left = dir8_from_vector(-1.0f, 0.0f);
    const uint64_t state = xorshift64_t::default_state;
    struct case_t {
        const char* what;
        int32_t base;
        bool passive;
        bool keep_empty;
        bool wide_search;
        int facing;
        int32_t area_id;
        std::vector<unit_ref_t> units; // one area each
    };
    // The first four cases meet all the conditions: the passive, a wide search, keep_empty and a
    // cell in the facing. The last four each lack one of them, and then every unit on the shape's
    // cells gets an area. The sides shape has no cell above the user, so the upper unit is missing
    // there.
    const case_t cases[] = {
        {"facing up", ring, true, true, true, facing_up, 0, {up}},
        {"facing right", ring, true, true, true, facing_right, 0, {right}},
        {"facing left", ring, true, true, true, facing_left, 0, {left}},
        {"the pick-cell area id also gives unit areas", ring, true, true, true, facing_left,
         int32_t(range_units_at_pick), {left}},
        {"no cell faces: every cell is used", sides, true, true, true, facing_up, 0, {right, left}},
        {"without the passive", ring, false, true, true, facing_up, 0, {up, right, left}},
        {"without a wide search", ring, true, true, false, facing_up, 0, {up, right, left}},
        {"without keep_empty", ring, true, false, true, facing_up, 0, {up, right, left}},
    };
    for (const case_t& c : cases) {
        // Clearing first matters because the cases share one user, and one of them must run
        // without the passive.
        user->passives.reset();
        if (c.passive)
            give_passive();
        user->dir = c.facing;
        const action_targets_t out = resolve(skill(c.base, c.area_id), c.keep_empty, uint32_t(c.area_id), state, 0,
                                             c.wide_search);
        std::vector<unit_ref_t> units;
        // Each area must hold exactly one unit. ASSERT stops the test on an empty list before
        // a.units[0] is read.
        for (const target_area_t& a : out.areas) {
            ASSERT_EQ(a.units.size(), 1u) << c.what;
            EXPECT_EQ(a.rect, unit_rect(*a.units[0])) << c.what << ": the area is the unit's own rectangle";
            units.push_back(a.units[0]);
        }
        std::vector<unit_ref_t> expected = c.units;
        // The order of the areas is not what is tested here, so both lists are sorted by address
        // before they are compared.
        const auto by_address = [](const unit_ref_t& a, const unit_ref_t& b) { return a.get() < b.get(); };
        std::sort(units.begin(), units.end(), by_address);
        std::sort(expected.begin(), expected.end(), by_address);
        EXPECT_EQ(units, expected) << c.what;
    }
    // A shaped area gives one area for each facing cell instead.
    give_passive();
    user->dir = facing_up;
    // Only (3,3) lies straight up from the user. The diagonal neighbours have directions of their
    // own, so the ring leaves a single cell and a single area.
    const action_targets_t shaped = resolve(skill(ring, plus), true, plus, state, 0, true);
    ASSERT_EQ(shaped.areas.size(), 1u);
    EXPECT_EQ(shaped.areas[0].rect, (grid_rect_t{3, 3, 4, 4}));
    const auto& held = shaped.areas[0].units;
    EXPECT_NE(std::find(held.begin(), held.end(), up), held.end()) << "the plus around (3,3) holds the unit above";
}

TEST_F(Targeting, RandomCellRepeatsForOneGeneratorState)
{
    const tovel::info::skillinf_t s = skill(ring, range_random_cell);
    const uint64_t state = 0x123456789ull;
    const action_targets_t first = resolve(s, true, range_random_cell, state);
    ASSERT_EQ(first.cells.size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(resolve(s, true, range_random_cell, state).cells, first.cells);
    // The pick is worked out again by hand: seed the same state, skip four draws, then take one
    // index below the number of cells. An extra draw before the pick in the resolver would break
    // this match.
    xorshift64_t g(state);
    g.discard(4);
    cells_t ring_cells = resolve(skill(ring, plus), false, plus).cells;
    // The index refers to the sorted list without duplicates, so the cells must be put in that
    // order before indexing.
    sort_unique_cells(ring_cells);
    EXPECT_EQ(first.cells[0], ring_cells[xorshift64_below(g, uint32_t(ring_cells.size()))]);
}

TEST_F(Targeting, RandomUnitPrefersUnmarkedUnits)
{
    // Both units stand on the ring, and this one differs by the 0x02 mark. Several seeds are
    // tried, since a single one could land on the plain unit by chance.
    add(2, 3, 0x0100, 1, 0x02);
    auto plain = add(4, 3, 0x0100);
    for (uint64_t state : {1ull, 2ull, 3ull, 4ull}) {
        const action_targets_t out = resolve(skill(ring, range_random_unit), true, range_random_unit, state);
        EXPECT_EQ(out.cells, (cells_t{{4, 3}})) << state;
    }
    (void)plain;
}

TEST_F(Targeting, UnitBlocksCoverThreeByThree)
{
    add(4, 3, 0x0100);
    auto enemy = add(2, 3, 0x0100);
    const action_targets_t out = resolve(skill(ring, range_unit_blocks), true, range_unit_blocks);
    ASSERT_EQ(out.areas.size(), 1u);
    // (1,2) is a corner of the block around (2,3) but is not next to the user at (3,4), so it can
    // only come from the block and not from the ring.
    EXPECT_EQ(std::count(out.cells.begin(), out.cells.end(), grid_point_t{1, 2}), 1) << "the block around (2,3)";
    EXPECT_FALSE(out.areas[0].units.empty());
    (void)enemy;
}

TEST_F(Targeting, DefaultAreaMakesOneAreaPerUnit)
{
    auto a = add(2, 3, 0x0100);
    auto b = add(4, 4, 0x0100);
    const action_targets_t out = resolve(skill(ring, 0), false, 0);
    ASSERT_EQ(out.areas.size(), 2u);
    // In the ring's offsets the cell of b comes third and the cell of a last, yet a has the first
    // area, so the areas do not follow the order of the table.
    EXPECT_EQ(out.areas[0].units[0], a);
    EXPECT_EQ(out.areas[1].units[0], b);
    EXPECT_EQ(out.areas[1].rect, (grid_rect_t{4, 4, 5, 5}));
}

TEST_F(Targeting, AHeldUnitSharesTheCarriersArea)
{
    auto carrier = add(2, 3, 0x0100);
    auto held = add(2, 3, 0x0100);
    auto loose = add(4, 3, 0x0100);
    carrier->hug.owned = std::make_shared<tovel::battle::unit::hug_t>();
    // Carrier and held unit are linked by pointing at the same hug object, and the pairing of
    // areas rests on that link. All that is needed besides is that both are in the list.
    held->hug.second = carrier->hug.owned;
    resolution_t s(*user, skill(ring, 0));
    std::vector<target_area_t> areas;
    areas_for_units(s, {held, carrier, loose}, areas);
    // The held unit comes first in the input and opens the area, which its carrier then joins. The
    // loose unit gets the second one.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].units, (std::vector<unit_ref_t>{held, carrier}));
    EXPECT_EQ(areas[1].units, (std::vector<unit_ref_t>{loose}));
    // The list is emptied so that the size checked next counts the second call alone.
    areas.clear();
    areas_for_units(s, {held, loose}, areas);
    EXPECT_EQ(areas.size(), 2u) << "without its carrier a held unit has an area of its own";
}

TEST_F(Targeting, TiesArePickedEvenly)
{
    resolution_t s(*user, skill(ring, 0));
    // Both cells are one step from the user at (3,4), so distance cannot decide and the choice
    // falls to the random generator.
    s.cells = {{2, 4}, {4, 4}};
    // The generator is global. It is saved here, given a fixed state so that the counts repeat,
    // and put back at the end so that the draws in this test do not change later ones.
    const xorshift128_t saved = xorshift128_state;
    xorshift128_state = {1, 2, 3, 4};
    int left = 0;
    for (int i = 0; i < 400; ++i)
        left += pick_target_cell(s).x0 == 2;
    // An even pick gives about 200 of 400 with a standard deviation of 10, so the limits lie five
    // deviations out on each side.
    EXPECT_GT(left, 150);
    EXPECT_LT(left, 250);
    s.cells = {{INT_MIN, 4}};
    EXPECT_EQ(pick_target_cell(s), (grid_rect_t{INT_MIN, 4, INT_MIN + 1, 5})) << "a single cell is taken as it is";
    // With two unset cells neither has a distance to compare, so nothing is picked and the origin
    // is returned, unlike the single cell above.
    s.cells = {{INT_MIN, 4}, {INT_MIN, 5}};
    EXPECT_EQ(pick_target_cell(s), s.origin) << "no usable distance: the origin";
    xorshift128_state = saved;
}

TEST_F(Targeting, StraightLinesFromTheOrigin)
{
    resolution_t s(*user, skill(ring, 0));
    // The origin is moved to (1,3) so that the wall at (4,3) lies on its row, with open floor both
    // before and behind it.
    s.origin = {1, 3, 2, 4};
    EXPECT_TRUE(line_blocked_to(s, {5, 3})) << "a wall lies between on the row";
    EXPECT_FALSE(line_blocked_to(s, {3, 3}));
    EXPECT_TRUE(line_blocked_to(s, {4, 3})) << "a wall itself";
    // (2,1) is one column and two rows away. Such a target counts as not blocked, because there is
    // no straight line to examine.
    EXPECT_FALSE(line_blocked_to(s, {2, 1})) << "a knight's move is on no line";
    EXPECT_FALSE(line_blocked_to(s, {1, 3})) << "the origin itself";
}

// The facing search of a reaction: with a view of the one cell in front, a unit finds a foe on
// any neighbouring cell by turning up to three steps either way, but never turns round to the
// cell right behind it.
class FacingSearch : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // The one record has the offset (0,-1), the cell directly ahead when the unit faces up. A
        // foe on any other neighbouring cell can then only be reached by turning.
        const std::vector<uint8_t> table = battle_test::encode_json_text(R"({
            "570425585": {"1": [0, [0,-1], [1,-1]]}
        })");
        rules_state().ranges = std::make_unique<range_table_t>(decode_range_table(table.data(), table.size()));
        // All eight neighbours of (3,3) are open floor, so walls play no part in the results.
        set_floor({"#######",
                   "#aaaaa#",
                   "#aaaaa#",
                   "#aaaaa#",
                   "#aaaaa#",
                   "#aaaaa#",
                   "#######"});
        user = add(3, 3, 0x01);
    }
    std::shared_ptr<rules_test::plain_unit_t> user;
};

TEST_F(FacingSearch, ANeighbourIsFoundByTurningButNeverBehind)
{
    // The cell next to (3, 3) in each direction, clockwise from up.
    const grid_point_t next[8] = {{3, 2}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {2, 3}, {2, 2}};
    const tovel::info::skillinf_t strike = skill(0, 0, 0x20); // aims at foes
    auto foe = add(3, 2, 0x0100);
    // Starting from 5 makes the sum pass 7, so the wrap-around is tested too: facing 5 with the
    // foe 6 steps round is direction 11 % 8 = 3, which is two steps the other way.
    for (const int32_t facing : {0, 5})
        for (int32_t turn = 0; turn < 8; ++turn) {
            user->dir = facing;
            const grid_point_t cell = next[(facing + turn) % 8];
            foe->move_to(cell.x, cell.y);
            const facing_search_t found = find_facing_for_action(*user, *foe, &strike, true);
            // The trace adds the facing and the step to any failure message, since the same checks
            // run 16 times.
            SCOPED_TRACE(testing::Message() << "facing " << facing << ", foe " << turn << " steps round");
            if (turn == 4) {
                EXPECT_EQ(found.record, nullptr) << "the opposite direction is never tried";
                // When nothing is found, the direction handed back is the one the unit already
                // had.
                EXPECT_EQ(found.direction, facing);
            } else {
                // The result points at the caller's own record, so it is valid only as long as
                // that record is.
                EXPECT_EQ(found.record, &strike);
                EXPECT_EQ(found.direction, (facing + turn) % 8);
            }
            EXPECT_EQ(user->dir, facing) << "the search turns nobody";
        }
    // The foe is put back straight ahead, a position that succeeded in the loop. The missing
    // record, and after it the low HP, are then the only reasons for finding nothing.
    foe->move_to(3, 2);
    user->dir = 0;
    EXPECT_EQ(find_facing_for_action(*user, *foe, nullptr, true).record, nullptr) << "no record";
    foe->hp_value = 0.5;
    EXPECT_EQ(find_facing_for_action(*user, *foe, &strike, true).record, nullptr) << "a target below 1 HP";
}

} // namespace
