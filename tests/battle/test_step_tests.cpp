// Step, occupancy and placement tests on a drawn floor, and the spiral order.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "battle/logic/controllers.h"
#include "battle/logic/step_tests.h"
#include "battle/unit/hug.h"
#include "tests/battle/rules_test_support.h"

using namespace tovel::battle::logic;
using rules_test::RulesTest;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

namespace {

// Checks who may enter which cell, from bare terrain up to the searches that build on it. Floors
// are drawn one character per cell, with x to the right and y downward, and add places units on
// them. Rectangles exclude their right and bottom edges, and directions run clockwise from 0, up,
// to 7, up-left. The same mode number steers several of the tests: mode 2 looks at terrain alone,
// while modes 0, 1 and 3 also let other units block. The spiral order feeds the free cell search,
// and the slide test picks a replacement when the player's wanted step is blocked.
class StepTests : public RulesTest {};

TEST_F(StepTests, RectPassableNeedsEveryCellWalkable)
{
    set_floor({"#####",
               "#...#",
               "#.x.#",
               "#####"});
    EXPECT_TRUE(rect_passable(*floor, {1, 1, 4, 2}));
    // The rectangle takes in columns 1 to 3 and rows 1 and 2, so it includes the x at (2,2).
    EXPECT_FALSE(rect_passable(*floor, {1, 1, 4, 3})) << "ground that cannot be entered";
    EXPECT_FALSE(rect_passable(*floor, {-1, 1, 1, 2})) << "off the grid";
    EXPECT_TRUE(rect_passable(*floor, {3, 3, 3, 3})) << "an empty rectangle";
}

TEST_F(StepTests, ADiagonalStepNeedsBothOrthogonalNeighboursWalkable)
{
    set_floor({"#####",
               "#..##",
               "#...#",
               "#####"});
    auto u = add(2, 2, 0x0100);
    EXPECT_FALSE(unit_can_step(*u, 1, 0)) << "(3,1) is a wall: the corner cannot be cut";
    // Direction 7 leads to (1,1) past (1,2) and (2,1), which are both floor.
    EXPECT_TRUE(unit_can_step(*u, 7, 0));
    // A unit on an orthogonal neighbour does not matter, only terrain does.
    add(1, 2, 0x0100);
    EXPECT_TRUE(unit_can_step(*u, 7, 0));
    EXPECT_FALSE(unit_can_step(*u, 6, 0)) << "but the neighbour itself is taken";
    // Direction 9 gives no offset, and mode 2 ignores units, so the answer is that of the floor
    // under the unit itself.
    EXPECT_TRUE(unit_can_step(*u, 9, 2)) << "an invalid direction tests where the unit stands";
}

TEST_F(StepTests, WhoMayStepOntoWhom)
{
    set_floor({"#######",
               "#.....#",
               "#######"});
    auto player = add(1, 1, 0x01);
    auto companion = add(2, 1, 0x02);
    auto other = add(3, 1, 0x02);
    auto enemy = add(5, 1, 0x0100);
    // The keys set the order among companions, looked up by serial: the lower key, here that of
    // companion, ranks first. A companion may step onto one that ranks after it, but not onto one
    // ranking before it.
    battle->turn_keys[uint32_t(companion->serial)] = {1, 0};
    battle->turn_keys[uint32_t(other->serial)] = {2, 0};

    EXPECT_TRUE(unit_can_step(*player, 2, 0)) << "the player may step onto an unlinked companion";
    companion->hug.owned = std::make_shared<tovel::battle::unit::hug_t>();
    EXPECT_FALSE(unit_can_step(*player, 2, 0)) << "a linked companion blocks";
    // Unlinks the companion again so that the checks below depend on rank and movement alone.
    companion->hug.owned.reset();

    EXPECT_TRUE(unit_can_step(*companion, 2, 0)) << "the other companion ranks after it";
    EXPECT_FALSE(unit_can_step(*other, 6, 0)) << "but not the other way round";
    EXPECT_FALSE(unit_can_step(*companion, 6, 0)) << "the player ranks first";
    get_controller(*other).moved = true;
    EXPECT_FALSE(unit_can_step(*companion, 2, 0)) << "a companion that has moved stays put";

    EXPECT_FALSE(rect_enterable(*enemy, 0, {4, 1, 5, 2}, nullptr) && rect_enterable(*enemy, 0, {3, 1, 4, 2}, nullptr));
    EXPECT_TRUE(rect_enterable(*enemy, 2, {3, 1, 4, 2}, nullptr)) << "mode 2 tests terrain only";
}

TEST_F(StepTests, MarkedUnitsLetThroughUnitsThatIgnoreThem)
{
    set_floor({"#####",
               "#...#",
               "#####"});
    auto marked = add(2, 1, 0x0100, 1, 0x02);
    // Walker and plain both aim at the marked unit's cell (2,1), from opposite sides. They differ
    // in the last argument, 0x80, which is what lets walker through.
    auto walker = add(1, 1, 0x0100, 1, 0, 0x80);
    auto plain = add(3, 1, 0x0100);
    EXPECT_TRUE(unit_can_step(*walker, 2, 0));
    EXPECT_FALSE(unit_can_step(*plain, 6, 0));
    (void)marked;
}

TEST_F(StepTests, ConcealedBlockersAreReported)
{
    set_floor({"####",
               "#..#",
               "####"});
    auto mover = add(1, 1, 0x0100);
    auto hidden = add(2, 1, 0x0100);
    hidden->hidden = 1;
    std::map<int32_t, std::shared_ptr<tovel::battle::unit::unit_t>> found;
    blocker_t blocker{7, &found};
    // The hidden unit still blocks the cell; the hidden byte does not make it passable.
    EXPECT_FALSE(rect_enterable(*mover, 0, {2, 1, 3, 2}, &blocker));
    // The hidden byte alone is no concealment: only a concealed npc is reported.
    EXPECT_TRUE(found.empty());
}

TEST_F(StepTests, TheRectangleMovedToAnotherCellKeepsItsSize)
{
    set_floor({"#######",
               "#.....#",
               "#.....#",
               "#....x#",
               "#######"});
    // A mover of size 2 at (1,1) covers {1, 1, 3, 3}. Moved to (3,1) it would cover columns 3 and
    // 4 and so meet the unit at (4,1).
    auto mover = add(1, 1, 0x0100, 2);
    add(4, 1, 0x0100);
    struct case_t {
        const char* what;
        grid_point_t pos;
        int mode;
        bool enterable;
    };
    // At (4,2) the mover would cover (5,3), the x on the floor. In the last two rows adding the
    // size 2 to the position would pass INT_MAX, so the test must refuse them without overflowing.
    const case_t cases[] = {
        {"where it stands: the unit does not block itself", {1, 1}, 3, true},
        {"overlapping its own place", {2, 1}, 3, true},
        {"onto another unit", {3, 1}, 3, false},
        {"onto another unit, the player's mode", {3, 1}, 1, false},
        {"onto another unit, terrain only", {3, 1}, 2, true},
        {"beside the other unit", {2, 2}, 3, true},
        {"the far corner of a 2 x 2 rectangle cannot be entered", {4, 2}, 2, false},
        {"a wall", {0, 1}, 2, false},
        {"far off the grid", {INT_MAX, 1}, 2, false},
        {"reaching past the coordinate range", {1, INT_MAX - 1}, 2, false},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(cell_test_at_offset(*mover, c.pos, c.mode), c.enterable) << c.what;
    EXPECT_EQ(mover->rect(), (grid_rect_t{1, 1, 3, 3})) << "the test moves nothing";
}

TEST_F(StepTests, PlacementByKind)
{
    set_floor({"#######",
               "#aaaa.#",
               "#aaaa.#",
               "#######"});
    // Exits are stored as cell indices, x + y * width; on this floor of width 7 the cell (1,1) is
    // 8.
    floor->exits = {{1 + 1 * 7}};
    auto standing = add(2, 1, 0x0100);
    auto marked = add(3, 2, 0x0100, 1, 0x02);
    const int32_t id = standing->data->id;
    EXPECT_FALSE(cell_enterable(*battle, {2, 1}, id, 1, 1, false, nullptr)) << "a unit stands there";
    EXPECT_TRUE(cell_enterable(*battle, {2, 1}, id, 1, 5, false, nullptr)) << "objects ignore plain units";
    EXPECT_FALSE(cell_enterable(*battle, {3, 2}, id, 1, 5, false, nullptr)) << "but not marked ones";
    EXPECT_TRUE(cell_enterable(*battle, {2, 1}, id, 1, 0, false, nullptr)) << "other kinds: terrain only";
    EXPECT_TRUE(cell_enterable(*battle, {2, 1}, id, 1, 2, false, nullptr));
    EXPECT_FALSE(cell_enterable(*battle, {0, 1}, id, 1, 2, false, nullptr)) << "walls never";
    // Away from doors: in the room, Manhattan distance 2 from the exit (1,1) passes.
    EXPECT_FALSE(cell_enterable(*battle, {1, 2}, id, 1, 0, true, nullptr));
    // The cell (2,2) is 1 + 1 = 2 from the exit and passes, while (1,2) is 0 + 1 = 1 away and
    // fails. Kind 0 keeps units out of the decision.
    EXPECT_TRUE(cell_enterable(*battle, {2, 2}, id, 1, 0, true, nullptr));
    EXPECT_FALSE(cell_enterable(*battle, {5, 1}, id, 1, 0, true, nullptr)) << "a corridor next to a room";
    (void)marked;
}

// Ring 1 holds n = 1 to 8, ring 2 holds 9 to 24 and ring 3 holds 25 to 48. In the rows below each
// ring begins on the side that d points to, and d = 8 gives the same first step as d = 0.
TEST_F(StepTests, SpiralOrder)
{
    struct case_t {
        int n, d;
        grid_point_t expected;
    };
    // For d = 0 ring 2 runs clockwise: n = 9 is straight up, 12 is on the right side, 17 is
    // straight down and 24 ends just left of the start. Ring 1 has its own order instead: up,
    // right, left, down, then the diagonals.
    const case_t cases[] = {
        {0, 0, {0, 0}},       {0, 8, {0, 0}},      {0, 9, {INT_MIN, INT_MIN}}, {5, -1, {INT_MIN, INT_MIN}},
        {1, 0, {0, -1}},      {2, 0, {1, 0}},      {3, 0, {-1, 0}},            {4, 0, {0, 1}},
        {5, 0, {1, -1}},      {6, 0, {-1, 1}},     {7, 0, {-1, -1}},           {8, 0, {1, 1}},
        {1, 1, {1, -1}},      {2, 1, {1, 1}},      {3, 1, {-1, 1}},            {4, 1, {-1, -1}},
        {5, 1, {1, 0}},       {6, 1, {-1, 0}},     {7, 1, {0, -1}},            {8, 1, {0, 1}},
        {1, 8, {0, -1}},      {9, 0, {0, -2}},     {10, 0, {1, -2}},           {12, 0, {2, -1}},
        {17, 0, {0, 2}},      {24, 0, {-1, -2}},   {25, 0, {0, -3}},           {9, 1, {2, -2}},
        {9, 2, {2, 0}},       {10, 2, {2, 1}},
    };
    for (const case_t& c : cases) {
        const grid_point_t p = spiral_offset(c.n, c.d);
        EXPECT_EQ(p.x, c.expected.x) << "n=" << c.n << " d=" << c.d;
        EXPECT_EQ(p.y, c.expected.y) << "n=" << c.n << " d=" << c.d;
    }
    // Every ring visits each of its cells once.
    for (int d = 0; d < 8; ++d) {
        std::set<std::pair<int, int>> seen;
        // The centre and three rings make 1 + 8 + 16 + 24 = 49 cells, a 7 x 7 square. With no
        // offset beyond 3 and 49 distinct ones seen, none can be missing or repeated.
        for (int n = 0; n < 49; ++n) {
            const grid_point_t p = spiral_offset(n, d);
            EXPECT_LE(std::max(std::abs(p.x), std::abs(p.y)), 3);
            seen.insert({p.x, p.y});
        }
        EXPECT_EQ(seen.size(), 49u) << "d=" << d;
    }
}

TEST_F(StepTests, FreeCellSearchFollowsTheSpiral)
{
    set_floor({"#####",
               "#...#",
               "#...#",
               "#####"});
    auto u = add(1, 1, 0x0100);
    add(2, 1, 0x0100);
    // The wanted cell (2,1) is taken, n = 1 gives the wall at (2,0), and n = 2 gives (3,1), which
    // is free.
    const cell_search_t r = unit_find_free_cell({2, 1}, 0, *u);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.point.x, 3) << "up is a wall, right is free";
    EXPECT_EQ(r.point.y, 1);
}

TEST_F(StepTests, PlayerSlidesAlongAWall)
{
    set_floor({"#####",
               "#...#",
               "#.#.#",
               "#...#",
               "#####"});
    auto player = add(1, 3, 0x01);
    // Pushing up-right from (1,3): (2,2) is a wall; up is free, right is free.
    EXPECT_EQ(player_slide_direction(*player, 1, std::nanf("")), -1) << "no stick angle, a room-less choice";
    EXPECT_EQ(player_slide_direction(*player, 0, 0.0f), 0) << "a free step is taken as it is";
    // An invalid direction gives no slide at all.
    EXPECT_EQ(player_slide_direction(*player, 9, 0.0f), -1);
    // Pushing up toward a wall with the stick a little right of up slides up-right when free.
    player->move_to(2, 3);
    // Up from (2,3) is the wall at (2,2), and both diagonals would cut its corner. The slide is
    // therefore sideways, and the sign of the angle picks the side: 0.3 gives right to (3,3), -0.3
    // left to (1,3).
    EXPECT_EQ(player_slide_direction(*player, 0, 0.3f), 2);
    EXPECT_EQ(player_slide_direction(*player, 0, -0.3f), 6);
    // A non-companion ahead stops any slide.
    add(3, 2, 0x0100);
    player->move_to(2, 3);
    // Direction 1 from (2,3) points at the unit on (3,2), so the answer is -1 even though (3,3) to
    // the right is free.
    EXPECT_EQ(player_slide_direction(*player, 1, 0.3f), -1);
}

} // namespace
