// Target relations, the relation context stack and the view test with its passage rules.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "battle/logic/range_table.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "tests/battle/battle_test_support.h"
#include "tests/battle/rules_test_support.h"

using namespace tovel::battle::logic;
using rules_test::RulesTest;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

namespace {

// Units are placed with add(x, y, type word, size). In these tests the words 0x01 and 0x02 belong
// to one side, 0x0100 to the opposite side and 0x0000 to neither. A floor has to be laid with
// set_floor before units are added or everything() is called.
class Relations : public RulesTest {
protected:
    // Every cell of the floor, sorted: a view that holds everything.
    offset_list_t everything() const
    {
        offset_list_t all;
        // Rows outside, columns inside gives the row-by-row order, so a 5 by 1 floor yields (0,0)
        // to (4,0). The list is a snapshot of the floor at the time of the call and does not
        // follow a later set_floor.
        for (int32_t y = 0; y < floor->height(); ++y)
            for (int32_t x = 0; x < floor->width(); ++x)
                all.push_back({x, y});
        return all;
    }
};

// Crosses three pairs of sides with the marked flag and checks the relation types against one row
// of expectations per case. With the mark set, the three rows agree except for type 8, which holds
// only between opposite sides, marked or not.
TEST_F(Relations, RelationTable)
{
    set_floor({"....."});
    auto player = add(0, 0, 0x01);
    auto companion = add(1, 0, 0x02);
    auto enemy = add(2, 0, 0x0100);
    auto neutral = add(3, 0, 0x0000);
    struct case_t {
        const char* name;
        const rules_test::plain_unit_t* target;
        const rules_test::plain_unit_t* actor;
        bool marked;
        bool expected[9]; // types 0-8
    };
    const case_t cases[] = {
        {"same side", companion.get(), player.get(), false, {0, 1, 0, 1, 1, 0, 1, 0, 0}},
        {"same side, marked", companion.get(), player.get(), true, {0, 0, 1, 1, 1, 0, 0, 1, 0}},
        {"opposite sides", enemy.get(), player.get(), false, {0, 0, 1, 1, 0, 1, 1, 0, 1}},
        {"opposite sides, marked", enemy.get(), player.get(), true, {0, 0, 1, 1, 1, 0, 0, 1, 1}},
        {"neither side", neutral.get(), player.get(), false, {0, 0, 0, 1, 0, 0, 1, 0, 0}},
        {"neither side, marked", neutral.get(), player.get(), true, {0, 0, 1, 1, 1, 0, 0, 1, 0}},
    };
    // The loop runs one type past the table on purpose: type 9 must be refused. The test type < 9
    // comes first in the condition, so expected[9] is never read.
    for (const case_t& c : cases)
        for (int type = 0; type <= 9; ++type)
            EXPECT_EQ(relation_holds(*c.target, *c.actor, type, c.marked), type < 9 && c.expected[type])
                << c.name << " type " << type;
}

// A context lives as long as the handle returned by its push, so the nested blocks decide which
// context is on top. The handles need names: an unnamed result would end its context at once.
TEST_F(Relations, HiddenTargetsCountOnlyInsideAContext)
{
    set_floor({"....."});
    auto player = add(0, 0, 0x01);
    auto enemy = add(3, 0, 0x0100);
    enemy->hidden = 1;
    EXPECT_EQ(current_relation_context().kind, 0);
    EXPECT_FALSE(target_relation_ok(*player, *enemy, 2));
    {
        // A kind-3 context lifts the hidden check alone. Type 2 between opposite sides then
        // passes, while type 1 still fails because the pair is not on the same side.
        auto any = push_relation_context_any();
        EXPECT_TRUE(target_relation_ok(*player, *enemy, 2));
        EXPECT_FALSE(target_relation_ok(*player, *enemy, 1)) << "the relation rules still hold";
        EXPECT_EQ(push_relation_context_any(), any) << "a kind-3 context on top is shared";
        {
            // The floor is one row of five cells, so an index equals its x. The enemy stands on
            // index 3, and the list 1, 2 misses it.
            auto cells = push_relation_context_cells({1, 2});
            EXPECT_FALSE(target_relation_ok(*player, *enemy, 2)) << "kind 1: no listed cell in the target";
            // The list is edited through the handle and the next query sees the change, so the
            // stack shares the context instead of keeping a copy from the time of the push.
            cells->cells.push_back(3);
            EXPECT_TRUE(target_relation_ok(*player, *enemy, 2));
            cells->cells = {3 + 100};
            EXPECT_FALSE(target_relation_ok(*player, *enemy, 2)) << "indices past the floor are ignored";
        }
        EXPECT_EQ(current_relation_context().kind, 3) << "the dropped context is gone";
    }
    EXPECT_EQ(current_relation_context().kind, 0);
    EXPECT_FALSE(target_relation_ok(*player, *enemy, 2));
    EXPECT_TRUE(rules_state().relation_contexts.empty()) << "dead entries are discarded from the end";

    // A live reveal link makes the hidden unit visible.
    auto token = enemy->acquire_reveal_token();
    // The token has to stay in scope for this check, since the link counts only while it is held.
    // No context is on the stack here, so the token alone makes the difference.
    EXPECT_TRUE(target_relation_ok(*player, *enemy, 2));
}

// An index is y * width + x. With a width of 6 the cell (2,2) gives 2 * 6 + 2 = 14, and the order
// 7, 8, 13, 14 shows the unit being walked row by row.
TEST_F(Relations, HiddenUnitCellsAreCollectedRowByRow)
{
    set_floor({"......",
               "......",
               "......"});
    auto big = add(1, 1, 0x0100, 2); // cells (1,1) (2,1) (1,2) (2,2): indices 7 8 13 14
    auto small = add(4, 0, 0x0100);  // index 4
    struct case_t {
        const char* what;
        bool all;
        bool hidden;
        bool revealed;
        std::deque<int32_t> big_cells;
    };
    const case_t cases[] = {
        {"a visible unit adds nothing", false, false, false, {}},
        {"a hidden unit adds its cells", false, true, false, {7, 8, 13, 14}},
        {"a live reveal link shows the unit", false, true, true, {}},
        {"all: every unit adds its cells", true, false, false, {7, 8, 13, 14}},
        {"all: revealed or not", true, true, true, {7, 8, 13, 14}},
    };
    for (const case_t& c : cases) {
        big->hidden = c.hidden ? 1 : 0;
        // The token belongs to one round of the loop. It is released at the end of the round, so
        // the next case starts without a live link.
        std::shared_ptr<int32_t> token = c.revealed ? big->acquire_reveal_token() : nullptr;
        hidden_cells_t collector;
        collector.all = c.all;
        collector.cells = {99}; // what the collector held before stays first
        collect_hidden_unit_cells(collector, *big);
        std::deque<int32_t> expected = c.big_cells;
        expected.push_front(99);
        EXPECT_EQ(collector.cells, expected) << c.what;
        // The small unit is never hidden, so it adds its index 4 only when the collector asks for
        // all units. The second call also shows that cells pile up behind those of the first.
        collect_hidden_unit_cells(collector, *small);
        if (c.all)
            expected.push_back(4);
        EXPECT_EQ(collector.cells, expected) << c.what << ", then a visible single-cell unit";
    }
}

// Target rectangles are half open: {1, 5, 2, 6} is the single cell (1,5). From the viewer at (1,1)
// the refined test accepts straight lines and exact diagonals, such as (4,4) at three columns and
// three rows, but refuses (3,4) at two and three.
TEST_F(Relations, ViewFromAPassage)
{
    set_floor({".......",
               ".......",
               ".......",
               ".......",
               ".......",
               "......."});
    auto viewer = add(1, 1, 0x01);
    // Taken once and used again after the second set_floor below. That works because both floors
    // are 7 by 6, so the list still covers the whole floor.
    const offset_list_t all = everything();
    struct case_t {
        const char* name;
        grid_rect_t target;
        bool seen;
    };
    const case_t cases[] = {
        {"straight down the column", {1, 5, 2, 6}, true},
        {"straight along the row", {6, 1, 7, 2}, true},
        {"adjacent diagonally", {2, 2, 3, 3}, true},
        {"exactly diagonal, clear", {4, 4, 5, 5}, true},
        {"two columns, three rows", {3, 4, 4, 5}, false},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(rect_in_view(*viewer, c.target, true, all), c.seen) << c.name;
        EXPECT_TRUE(rect_in_view(*viewer, c.target, false, all)) << c.name << " without refine";
    }
    // A wall on the diagonal hides the target.
    set_floor({".......",
               ".......",
               "..#....",
               ".......",
               ".......",
               "......."});
    // The line from (1,1) to (4,4) runs through the wall at (2,2). The same target was seen on the
    // open floor, so the wall alone changes the answer.
    EXPECT_FALSE(rect_in_view(*viewer, {4, 4, 5, 5}, true, all));
    // Not in the view list: never seen.
    EXPECT_FALSE(rect_in_view(*viewer, {1, 5, 2, 6}, false, offset_list_t{{1, 2}}));
}

TEST_F(Relations, ViewInsideRoomsNeedsOnlyTheList)
{
    set_floor({"aaaaaa",
               "aaaaaa",
               "aaaaaa",
               "aaaaaa"});
    auto viewer = add(0, 0, 0x01);
    // Two columns and three rows away is the offset that was refused in a passage. Here both ends
    // lie in room a, so being in the list is enough.
    EXPECT_TRUE(rect_in_view(*viewer, {2, 3, 3, 4}, true, everything()));
    // A target in a passage seen from a room: the same rules from the target's side.
    set_floor({"aaaaa.",
               "aaaaa.",
               "aaaaa.",
               "aaaaa."});
    // The target cell lies in the passage column while the viewer stays in the room. (5,0) shares
    // the viewer's row and is seen; (5,2) is five columns and two rows off, neither straight nor
    // diagonal.
    EXPECT_TRUE(rect_in_view(*viewer, {5, 0, 6, 1}, true, everything()));
    EXPECT_FALSE(rect_in_view(*viewer, {5, 2, 6, 3}, true, everything()));
}

// Distances are along one row: b is one cell from a, c is three. A margin of n reaches a unit n
// cells away, so 3 finds c and 2 does not, and a margin of 0 or less finds not even the neighbour
// b.
TEST_F(Relations, MarginsBelowZeroCountAsZero)
{
    set_floor({"......"});
    auto a = add(0, 0, 0x01);
    auto b = add(1, 0, 0x0100);
    auto c = add(3, 0, 0x0100);
    EXPECT_FALSE(unit_near_unit(*a, *b, -5, false)) << "touching is no overlap";
    EXPECT_TRUE(unit_near_unit(*a, *b, 1, false));
    EXPECT_FALSE(unit_near_object(*a, *c, -1));
    EXPECT_TRUE(unit_near_object(*a, *c, 3));
    EXPECT_TRUE(in_range_or_same_room(*a, *c, -1, {3, false}));
    EXPECT_FALSE(in_range_or_same_room(*a, *c, -1, {2, false}));
}

// The farther foe is added first, so it has the lower serial and wins although the other one is
// nearer. A margin of 2 leaves out the foe four cells away and the search goes on to the nearer
// one.
TEST_F(Relations, SearchesTakeTheFirstUnitInSerialOrder)
{
    set_floor({"......"});
    auto player = add(0, 0, 0x01);
    auto first = add(4, 0, 0x0100);
    auto second = add(2, 0, 0x0100);
    const offset_list_t all = everything();
    EXPECT_EQ(find_first_targetable_unit(*player, 2, false, all), first);
    EXPECT_EQ(find_first_targetable_unit(*player, 2, false, all, 1), nullptr) << "none within the margin";
    EXPECT_EQ(find_first_targetable_unit(*player, 2, false, all, 2), second);
    EXPECT_EQ(find_unit_at_cell(*player, 2, false, all, {2, 0}, 0), second);
    EXPECT_EQ(find_unit_at_cell(*player, 1, false, all, {2, 0}, 0), nullptr);
    first->hidden = 1;
    EXPECT_EQ(find_first_targetable_unit(*player, 2, false, all), second) << "hidden units are skipped";
}

TEST_F(Relations, RangeSearchesLookOverTheRangeLaidAroundTheActor)
{
    // Range 0x22000011 for a unit of size 1: the three cells above it.
    const std::vector<uint8_t> table =
        battle_test::encode_json_text(R"({"570425361": {"1": [0, [0,-1, 0,-2, 0,-3]]}})");
    // The searches below read their range from the shared rules state, so the table has to be
    // installed before them. The key in the text is the decimal form of the range id, and the
    // offsets are pairs of dx and dy.
    rules_state().ranges = std::make_unique<range_table_t>(decode_range_table(table.data(), table.size()));
    set_floor({"....", "....", "....", "...."});
    // From (1,3) the range covers (1,2), (1,1) and (1,0). The foe above stands on the second cell,
    // the ally on the last, and the foe beside at (2,3) on none of them.
    auto actor = add(1, 3, 0x01);
    auto above = add(1, 1, 0x0100);
    auto beside = add(2, 3, 0x0100);
    auto ally = add(1, 0, 0x01);
    range_request_t up;
    up.id = 0x22000011;
    struct case_t {
        const char* what;
        const rules_test::plain_unit_t* target;
        int type;
        bool seen;
    };
    const case_t cases[] = {
        {"a foe in the range", above.get(), 2, true},
        {"a foe beside, outside the range", beside.get(), 2, false},
        {"the foe as an ally", above.get(), 1, false},
        {"an ally at the range's end", ally.get(), 1, true},
        {"the ally as a foe", ally.get(), 2, false},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(can_see_target_in_range(*actor, *c.target, c.type, false, up, 0), c.seen) << c.what;
    EXPECT_EQ(find_unit_at_cell_in_range(*actor, 2, false, up, 0, {1, 1}, 0), above);
    EXPECT_EQ(find_unit_at_cell_in_range(*actor, 2, false, up, 0, {2, 3}, 0), nullptr) << "outside the range";
    EXPECT_EQ(find_unit_at_cell_in_range(*actor, 1, false, up, 0, {1, 1}, 0), nullptr) << "not an ally";
    // The last argument is a margin around the actor on top of the range. The foe is two rows
    // away, so 0 turns it down and 2 lets it through.
    EXPECT_EQ(find_unit_at_cell_in_range(*actor, 2, false, up, 0, {1, 1}, 0, 0), nullptr) << "not within the margin";
    EXPECT_EQ(find_unit_at_cell_in_range(*actor, 2, false, up, 0, {1, 1}, 0, 2), above);
}

TEST_F(Relations, TheFirstFoeNearIsSeenAndWithinTheMargin)
{
    // The view of a unit without an attack: two cells each way along the axes.
    const std::vector<uint8_t> table = battle_test::encode_json_text(
        R"({"570425585": {"1": [0, [0,-2, 0,-1, -2,0, -1,0, 1,0, 2,0, 0,1, 0,2]]}})");
    rules_state().ranges = std::make_unique<range_table_t>(decode_range_table(table.data(), table.size()));
    set_floor({".....", ".....", ".....", ".....", "....."});
    // The units are added in the order in which the search meets them. The ally is in view and
    // close but no foe, the foe at (3,3) is off the axes and so out of view, and the foe at (2,0)
    // is the first to pass both tests.
    auto actor = add(2, 2, 0x01);
    auto ally = add(1, 2, 0x01);
    auto unseen = add(3, 3, 0x0100);
    auto distant = add(2, 0, 0x0100);
    auto next_to = add(3, 2, 0x0100);
    EXPECT_EQ(find_first_foe_near(*actor, 2), distant) << "the first foe in serial order that is seen and near";
    // With a margin of 1 the foe two rows up is too far, so the search passes it and ends at the
    // last unit added.
    EXPECT_EQ(find_first_foe_near(*actor, 1), next_to) << "the diagonal foe is near but out of view";
    EXPECT_EQ(find_first_foe_near(*actor, 0), nullptr) << "touching is not near";
    EXPECT_EQ(find_first_visible_foe(*actor), distant) << "no margin: the first foe seen";
    next_to->hidden = 1;
    EXPECT_EQ(find_first_foe_near(*actor, 1), nullptr) << "a hidden foe is skipped";
    (void)ally;
    (void)unseen;
}

} // namespace
