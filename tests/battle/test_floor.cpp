// Generated and plain floors, rooms, exits, corridors, routes (also as the rules walk them), marks
// and the floor restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>

#include "battle/logic/range_floor_stratum.h"
#include "tests/battle/floor_test_support.h"

using namespace tovel::stratum;
using floor_test::two_rooms;

namespace {

// The fourth word is a nonzero constant, so no n can give the all-zero state from which xorshift
// never leaves. Unsigned arithmetic wraps without harm, and the second word differs for each n, so
// two different n give two different states. For n = 0 the state is 1, 362436069, 521288629,
// 88675123.
xorshift128_t seed_of(uint32_t n)
{
    return {n * 2654435761u + 1u, 362436069u ^ n, 521288629u + n, 88675123u};
}

// The floor is made twice from the same key and seed: first through a holder, whose refusal
// becomes a null result, then as a separate object that the caller owns. Callers must test for
// null before they use it.
std::unique_ptr<implement_t> generated(uint32_t key, uint32_t n)
{
    holder_t holder;
    if (!holder.request(seed_of(n), nullptr, nullptr, 0, key, nullptr))
        return nullptr;
    // The holder owns the floor; the tests keep it beyond the holder.
    implement_t* f = holder.floor();
    (void)f;
    // The callback captures key and n by value and makes a fresh seed on each run, so it depends
    // on no local of this function and every run starts from the same state.
    return std::unique_ptr<implement_t>(new implement_t(nullptr, nullptr, [key, n](ROGUE::CRogueMap& map) {
        xorshift128_t s = seed_of(n);
        CreateRogueMap(map, key, &s);
    }));
}

// Cells reachable from the first floor cell through floor cells (four neighbours).
size_t reachable_floor_cells(const ROGUE::CRogueMap& m)
{
    // A cell is marked when it is queued, not when it is taken out, so it enters the queue at most
    // once and count is exact. With no floor cell at all the queue stays empty and the result is
    // 0.
    std::vector<char> seen(m.cells.size(), 0);
    std::deque<int> queue;
    for (size_t i = 0; i < m.cells.size(); ++i)
        if (m.cells[i].floor) {
            queue.push_back(int(i));
            seen[i] = 1;
            break;
        }
    size_t count = 0;
    while (!queue.empty()) {
        int i = queue.front();
        queue.pop_front();
        ++count;
        // Cells are stored row by row, so with a width of 10 index 23 is column 3 of row 2.
        int x = i % m.width, y = i / m.width;
        const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
        for (int d = 0; d < 4; ++d) {
            int ax = x + dx[d], ay = y + dy[d];
            // The bounds must be tested before the index is built. With a width of 10, column -1
            // of row 3 would give 29, which is the last cell of row 2, and the search would leak
            // across the edge.
            if (ax < 0 || ay < 0 || ax >= m.width || ay >= m.height)
                continue;
            int j = ax + ay * m.width;
            // Only the four straight neighbours are tried, so two floor areas that touch at a
            // corner count as separate.
            if (!seen[size_t(j)] && m.cells[size_t(j)].floor) {
                seen[size_t(j)] = 1;
                queue.push_back(j);
            }
        }
    }
    return count;
}

} // namespace

TEST(RogueTiles, SmallestPlanPassesEveryStep)
{
    ROGUE::CRogueMap map;
    // SplitRect and SetPass take no seed, so the test sets the program-wide generator state before
    // calling them.
    xorshift128_state = seed_of(3);
    ASSERT_TRUE(map.SplitRect(1, 1, 1, 1, 1, 1, 1, 1));
    ASSERT_TRUE(map.SetPass());
    EXPECT_EQ(map.CountRegions(), 1);
    // The only tile has no neighbour to open towards, so all four of its sides have to end as
    // walls.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(map.tiles[0].sides[s], ROGUE::side_wall);
}

// Five rooms on a 2 by 2 plan of four tiles, a plan with a zero side, and a zero in the fifth
// argument must each be refused by the return value.
TEST(RogueTiles, RoomsThatCannotFitFailAtOnce)
{
    ROGUE::CRogueMap map;
    EXPECT_FALSE(map.SplitRect(5, 5, 2, 2, 1, 1, 1, 1));
    EXPECT_FALSE(map.SplitRect(1, 1, 0, 3, 1, 1, 1, 1));
    EXPECT_FALSE(map.SplitRect(1, 1, 3, 3, 0, 1, 1, 1));
}

TEST(RogueTiles, DefaultPlansAreOneRegionWithEverySideDecided)
{
    for (uint32_t n = 0; n < 60; ++n) {
        ROGUE::CRogueMap map;
        // The state is set anew in each round, so a failing n can be repeated alone without the
        // rounds before it.
        xorshift128_state = seed_of(n);
        ASSERT_TRUE(map.SplitRect(9, 9, 5, 5, 1, 1, 2, 2)) << n;
        EXPECT_EQ(map.rooms.size(), 9u);
        // This runs between SplitRect and SetPass: a tile of the room type must already carry a
        // room number, -1 being the value for none, before its sides are decided.
        for (const ROGUE::STile& t : map.tiles)
            EXPECT_FALSE(t.type == ROGUE::tile_room && t.number == -1) << n;
        ASSERT_TRUE(map.SetPass()) << n;
        EXPECT_EQ(map.CountRegions(), 1) << n;
        for (const ROGUE::STile& t : map.tiles)
            for (int s = 0; s < 4; ++s)
                EXPECT_NE(t.sides[s], ROGUE::side_undecided) << n;
        // Rooms are numbered in the order of their first tile.
        for (size_t r = 1; r < map.rooms.size(); ++r) {
            // Rows compare before columns, so a room at column 3 of row 0 comes before one at
            // column 0 of row 1. The comparison is strict, which also rules out two rooms at one
            // position.
            const auto& a = map.rooms[r - 1];
            const auto& b = map.rooms[r];
            EXPECT_TRUE(a.y < b.y || (a.y == b.y && a.x < b.x));
        }
    }
}

TEST(RogueCells, GeneratedFloorsAreOneRegionInsideTheirSpans)
{
    for (uint32_t n = 0; n < 40; ++n) {
        auto f = generated(5, n);
        // A fatal check is needed here because the lines below dereference f.
        ASSERT_TRUE(f) << n;
        const ROGUE::CRogueMap& m = f->map();
        EXPECT_GE(m.width, 55);
        EXPECT_LE(m.width, 70);
        EXPECT_GE(m.height, 55);
        EXPECT_LE(m.height, 70);
        // The search starts from one floor cell, so its count equals the number of all floor cells
        // only when they form a single region. A cut-off room or passage makes it smaller.
        size_t floor_cells = size_t(std::count_if(m.cells.begin(), m.cells.end(), [](auto& c) { return c.floor; }));
        EXPECT_EQ(reachable_floor_cells(m), floor_cells) << n;
        for (int r = 0; r < f->room_count(); ++r) {
            grid_rect_t rect = f->room_rect(r);
            // x1 and y1 lie one past the room's last cell. With a width of 70, x1 is at most 69
            // and the last room column at most 68, so at least one column stays free on each side.
            EXPECT_GT(rect.x0, 0);
            EXPECT_GT(rect.y0, 0);
            EXPECT_LT(rect.x1, m.width);
            EXPECT_LT(rect.y1, m.height);
            EXPECT_GE(rect.x1 - rect.x0, 3);
            // Exits are passage cells just outside the room, not cells of the room itself.
            for (grid_no e : f->terrain_entry_at(r))
                EXPECT_EQ(f->cell_at(cell_index_to_point(uint32_t(e))).kind, ROGUE::cell_passage) << n;
        }
    }
}

TEST(RogueCells, SameSeedSameFloor)
{
    // The third floor differs only in its seed; without it, a generator that ignored the seed
    // would pass the comparison of the first two.
    auto a = generated(5, 17), b = generated(5, 17), c = generated(5, 18);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->dump_floor(), b->dump_floor());
    EXPECT_NE(a->dump_floor(), c->dump_floor());
}

TEST(RogueCells, AllZeroSeedIsNotLoadedIntoTheProgramState)
{
    // The state is shared by the whole program, so it is saved here and put back at the end. The
    // check in between is a non-fatal one, so a failure still reaches the restoring line.
    const xorshift128_t saved = xorshift128_state;
    // Starting from a known nonzero state means that four zeros afterwards can only come from the
    // call.
    xorshift128_state = {1, 2, 3, 4};
    ROGUE::CRogueMap map;
    const xorshift128_t zero{0, 0, 0, 0};
    try {
        CreateRogueMap(map, 5, &zero);
    } catch (...) {
        // A zero seed may not make a floor; what matters is the program's state.
    }
    EXPECT_FALSE(xorshift128_state.x == 0 && xorshift128_state.y == 0 && xorshift128_state.z == 0 &&
                 xorshift128_state.w == 0);
    xorshift128_state = saved;
}

TEST(PlainFloor, TenByTenHasItsOpenArea)
{
    implement_t f(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 10, 10); });
    EXPECT_EQ(f.width(), 14);
    EXPECT_EQ(f.height(), 15);
    // Building a floor also sets the shared grid size. grid_cell_index is given only a column and
    // a row, so the tests call it after the floor they mean has been built.
    EXPECT_EQ(floor_grid_width, 14u);
    EXPECT_EQ(floor_grid_cells, 14u * 15u);
    // The open 10 by 10 area covers columns and rows 2 to 11. That leaves two closed columns on
    // each side, two closed rows above and three below, which gives 14 by 15.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 14; ++x)
            EXPECT_EQ(f.cell_at({x, y}).floor, x >= 2 && x <= 11 && y >= 2 && y <= 11) << x << "," << y;
    EXPECT_EQ(f.room_count(), 1);
    EXPECT_TRUE(f.terrain_entry_at(0).empty());
    EXPECT_TRUE(f.route_graph().empty());
    // Within one room the route holds just its start and goal. A diagonal step costs the same as a
    // straight one, so 9 columns and 3 rows apart cost max(9, 3) = 9.
    route_t r = f.find_route(grid_cell_index(2u, 2u), grid_cell_index(11u, 5u), {});
    EXPECT_EQ(r.nodes.size(), 2u);
    EXPECT_EQ(r.cost, 9);
}

TEST(FloorHolder, BuildsOnceAndReportsFailure)
{
    holder_t holder;
    EXPECT_FALSE(holder.build(nullptr, nullptr, {}));
    // A plan without width yields no floor. The holder stays empty after either failure, so the
    // later request can still succeed.
    EXPECT_FALSE(holder.build(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 0, 3); }));
    EXPECT_EQ(holder.floor(), nullptr);
    int32_t size[2] = {-1, -1};
    EXPECT_TRUE(holder.request(xorshift128_t{1, 2, 3, 4}, nullptr, nullptr, 3, 5, size));
    EXPECT_EQ(size[0], 21);
    EXPECT_EQ(size[1], 15);
    // The arguments are the ones that have just worked, so the refusal comes from the floor
    // already held.
    EXPECT_FALSE(holder.request(xorshift128_t{1, 2, 3, 4}, nullptr, nullptr, 3, 5, size));
}

TEST(FloorRoutes, ExitsCorridorsAndRoutesOfTwoRooms)
{
    implement_t f(nullptr, nullptr, two_rooms());
    const grid_no a = grid_cell_index(4u, 2u), b = grid_cell_index(7u, 2u);
    // Each room has one exit, the passage cell beside it: column 4 for room 0 and column 7 for
    // room 1. A room number that does not exist gives an empty list, and below an all-zero
    // rectangle.
    EXPECT_EQ(f.terrain_entry_at(0), std::vector<grid_no>{a});
    EXPECT_EQ(f.terrain_entry_at(1), std::vector<grid_no>{b});
    EXPECT_TRUE(f.terrain_entry_at(2).empty());
    EXPECT_EQ(f.room_rect(0), (grid_rect_t{1, 1, 4, 4}));
    EXPECT_EQ(f.room_rect(5), (grid_rect_t{0, 0, 0, 0}));
    ASSERT_EQ(f.corridors().size(), 1u);
    const corridor_t& c = *f.corridors().begin();
    EXPECT_EQ(c.first_room, 0);
    EXPECT_EQ(c.last_room, 1);
    // A corridor's path includes the exits at both ends, here columns 4 to 7 of row 2.
    EXPECT_EQ(c.path, (std::vector<grid_no>{a, a + 1, a + 2, b}));

    const grid_no from = grid_cell_index(2u, 2u), to = grid_cell_index(9u, 2u);
    // A route names only the cells where it changes from room to corridor or back, not each cell
    // in between.
    route_t r = f.find_route(from, to, {});
    EXPECT_EQ(r.nodes, (std::vector<grid_no>{from, a, b, to}));
    // Remaining distances: 2 + 4 + 2 from `from`, 4 + 2 from a, 2 from b, 0 at `to`.
    EXPECT_EQ(r.cost, 8 + 6 + 2 + 0);
    // The blocked cell lies in the corridor and cannot matter to a route that stays in room 0. The
    // cost is max(2, 1) = 2.
    route_t same = f.find_route(grid_cell_index(1u, 1u), grid_cell_index(3u, 2u), {a + 1});
    EXPECT_EQ(same.nodes.size(), 2u);
    EXPECT_EQ(same.cost, 2);
    // The same cell closes the only corridor, so no route is left; the empty node list is what
    // tells the caller.
    route_t blocked = f.find_route(from, to, {a + 1});
    EXPECT_TRUE(blocked.nodes.empty());
    EXPECT_EQ(blocked.cost, 0);
}

TEST(FloorRoutes, CorridorSpans)
{
    implement_t f(nullptr, nullptr, two_rooms());
    const grid_no a = grid_cell_index(4u, 2u), b = grid_cell_index(7u, 2u);
    // The span leaves out its two ends: from column 4 to column 7 the first step is column 5 and
    // the last is column 6.
    corridor_span_t s = f.corridor_span(a, b, {});
    EXPECT_TRUE(s.found);
    EXPECT_FALSE(s.reversed);
    EXPECT_EQ(s.first_step, a + 1);
    EXPECT_EQ(s.last_step, a + 2);
    s = f.corridor_span(b, a, {});
    EXPECT_TRUE(s.found && s.reversed);
    // Only the cell next to the earlier one is tested against the blocked cells.
    EXPECT_TRUE(f.corridor_span(a, b, {a + 2}).found);
    EXPECT_FALSE(f.corridor_span(a, b, {a + 1}).found);
    // Neighbouring cells have nothing between them, so the span is found but its first step is -1.
    // Callers must test for that before using it as a cell.
    s = f.corridor_span(a, a + 1, {});
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.first_step, -1);
    // Both ends must lie on one corridor and differ: column 3 belongs to the room, and a span from
    // a cell to itself is not found.
    EXPECT_FALSE(f.corridor_span(a, grid_cell_index(3u, 2u), {}).found);
    EXPECT_FALSE(f.corridor_span(a, a, {}).found);
}

TEST(FloorMarks, CellsRoomsAndMarks)
{
    implement_t f(nullptr, nullptr, two_rooms());
    EXPECT_EQ(f.room_of_cell(grid_cell_index(5u, 2u)), -1);
    EXPECT_EQ(f.room_of_cell(-1), -1);
    EXPECT_EQ(f.room_of_cell(grid_cell_index(8u, 1u)), 1);
    // A point off the grid is answered with a cell whose room number is -1, so callers may ask
    // about it.
    EXPECT_EQ(f.cell_at({-3, 0}).number, -1);
    EXPECT_TRUE(f.marks_changed());
    // Marking around a point off the grid must leave every cell untouched rather than wrap to
    // another row.
    f.mark_cells({-1, -1});
    for (const auto& c : f.map().cells)
        EXPECT_EQ(c.marks, 0u);
    // With a radius of 1 the centre becomes explored, while its neighbour at (1, 1) gets the
    // uncovered mark and nothing else.
    f.mark_cell({2, 2}, 1);
    EXPECT_EQ(f.cell_at({2, 2}).marks & ROGUE::mark_explored, ROGUE::mark_explored);
    EXPECT_EQ(f.cell_at({1, 1}).marks, uint32_t(ROGUE::mark_uncovered));
    f.set_current_room(1);
    EXPECT_EQ(f.current_room(), 1);
    EXPECT_NE(f.cell_at({8, 2}).marks & ROGUE::mark_uncovered, 0u);
    f.set_current_room(1);
    f.reveal_all();
    EXPECT_NE(f.cell_at({0, 0}).marks & ROGUE::mark_seen, 0u);
    // Clearing the marks also forgets the current room, so entering that room again starts afresh.
    f.clear_marks();
    EXPECT_EQ(f.current_room(), -1);
    EXPECT_EQ(f.cell_at({2, 2}).marks, 0u);
}

TEST(FloorRestore, RoundTripKeepsMarks)
{
    auto source = generated(5, 4);
    ASSERT_TRUE(source);
    source->mark_cell({10, 10}, 2);
    source->reveal_all();
    std::vector<uint8_t> record = source->backup_map();
    std::string dump = source->dump_floor();
    // The cells are copied because the marks are compared one by one after the restore.
    std::vector<ROGUE::SCell> cells = source->map().cells;

    // The target starts at 14 by 15, so the restore has to replace its size and the shared grid
    // size along with the cells.
    implement_t target(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 10, 10); });
    ASSERT_TRUE(target.restore_map(record.data(), record.size()));
    EXPECT_EQ(target.dump_floor(), dump);
    EXPECT_EQ(target.width(), source->width());
    EXPECT_EQ(floor_grid_cells, uint32_t(source->width() * source->height()));
    ASSERT_EQ(target.map().cells.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(target.map().cells[i].marks, cells[i].marks);
}

TEST(FloorRestore, DamagedRecordsChangeNothing)
{
    auto source = generated(5, 6);
    ASSERT_TRUE(source);
    const std::vector<uint8_t> good = source->backup_map();
    implement_t target(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 10, 10); });
    const std::string before = target.dump_floor();
    // Takes the record by value and returns a changed copy, so good stays whole for the next case.
    // The number is written lowest byte first: 0x40000000 becomes 00 00 00 40.
    auto put = [](std::vector<uint8_t> r, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            r[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
        return r;
    };
    // The tile count is the last of four header words. With 25 tiles and 9 rooms, the room count
    // would stand at 16 + 1500 = 1516 and the width at 1516 + 4 + 144 = 1664, followed by the
    // height and the cell count.
    const size_t t_count = 12;
    const size_t after_tiles = 16 + 60 * size_t(source->map().tiles.size());
    const size_t after_rooms = after_tiles + 4 + 16 * source->map().rooms.size();
    // Each case damages one count or size. The room rectangles end the record at 16 bytes each, so
    // their count is found by stepping back from the end.
    struct damage_t {
        const char* name;
        std::vector<uint8_t> record;
    } cases[] = {
        {"tile count is not columns x rows", put(good, t_count, int32_t(source->map().tiles.size()) + 1)},
        {"huge tile count", put(good, t_count, 0x7FFFFFFF)},
        {"negative room count", put(good, after_tiles, -1)},
        {"cell count is not W x H", put(good, after_rooms + 8, source->width() * source->height() - 1)},
        {"huge width", put(good, after_rooms, 0x40000000)},
        // No cells and no room rectangles, but a height that every row walk would go through.
        {"zero width, huge height, no cells", [&] {
             std::vector<uint8_t> r(good.begin(), good.begin() + long(after_rooms));
             // These are width, height, cell count and rectangle count. Since 0 times any height
             // is 0, the cell count agrees with the size, and a test of the product alone would
             // let the record through.
             for (int32_t v : {0, 0x4000000, 0, 0})
                 for (int i = 0; i < 4; ++i)
                     r.push_back(uint8_t(uint32_t(v) >> (8 * i)));
             return r;
         }()},
        {"room rectangles past the end", put(good, good.size() - 16 * source->map().room_rects.size() - 4, 1000)},
        {"empty", {}},
    };
    for (const damage_t& d : cases) {
        EXPECT_FALSE(target.restore_map(d.record.data(), d.record.size())) << d.name;
        EXPECT_EQ(target.dump_floor(), before) << d.name;
    }
    // Every shortened record must be refused. Successive cuts leave remainders 0, 1, 2 and 3 when
    // divided by four, so they fall inside the four-byte numbers as well as between them.
    for (size_t cut = 0; cut < good.size(); cut += 97)
        EXPECT_FALSE(target.restore_map(good.data(), cut)) << cut;
    EXPECT_EQ(target.dump_floor(), before);
}

// The route stage on a generated floor, as the rules walk it: from a cell of one room to a cell
// of another, across rooms from door to door and along passages one cell on to a neighbour, on
// cells that can be entered, from the start to the goal and back; a blocked passage cell on the way is
// gone around or, where it closes the only way, leaves no path.
TEST(GeneratedFloor, TheRulesPathFollowsTheRouteStepByStep)
{
    auto f = generated(5, 4);
    ASSERT_NE(f, nullptr);
    const tovel::battle::logic::stratum_floor_cells_t cells(*f);
    const int32_t w = cells.width();
    // The first cell of the first room and the last cell of the last room.
    int32_t from = -1, to = -1;
    // from keeps the first match, while to is overwritten at each match and so ends at the last
    // one.
    for (int32_t i = 0; i < w * cells.height(); ++i) {
        const int32_t room = f->room_of_cell(grid_no(i));
        if (room == 0 && from < 0)
            from = i;
        if (room == f->room_count() - 1)
            to = i;
    }
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    // With a single room, start and goal would share it and the path would need no passage to
    // block.
    ASSERT_GT(f->room_count(), 1);
    // Both cells in or at a door of one room.
    auto across_one_room = [&](int32_t a, int32_t b) {
        for (int32_t r = 0; r < f->room_count(); ++r) {
            // room_of_cell does not count a door as part of the room, so the doors have to be
            // looked up separately.
            const std::vector<int32_t> doors = cells.room_exits(r);
            auto at = [&](int32_t c) {
                return f->room_of_cell(grid_no(c)) == r || std::find(doors.begin(), doors.end(), c) != doors.end();
            };
            if (at(a) && at(b))
                return true;
        }
        return false;
    };
    auto walk_is_sound = [&](const std::vector<int32_t>& path, const std::vector<int32_t>& blocked, int32_t start,
                             int32_t goal) {
        // A fatal check leaves only this lambda, which is enough to keep front and back off an
        // empty path.
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), start);
        EXPECT_EQ(path.back(), goal);
        for (size_t i = 0; i < path.size(); ++i) {
            EXPECT_TRUE(cells.cell_at_index(path[i]).passable) << "step " << i;
            // The binary search needs the blocked list in ascending order; the lists used here
            // have at most one element.
            EXPECT_FALSE(std::binary_search(blocked.begin(), blocked.end(), path[i])) << "step " << i;
            if (i == 0)
                continue;
            // Across a room the route goes from door to door; along a passage cell by cell.
            if (across_one_room(path[i - 1], path[i]))
                continue;
            // Columns and rows are compared apart because indexes mislead at the edges. With a
            // width of 60, cells 119 and 120 are neighbours by number but lie 59 columns apart.
            const int32_t dx = path[i] % w - path[i - 1] % w, dy = path[i] / w - path[i - 1] / w;
            EXPECT_TRUE(std::max(std::abs(dx), std::abs(dy)) == 1) << "step " << i << " jumps";
        }
    };
    const std::vector<int32_t> path = tovel::battle::logic::floor_path(cells, from, to, {});
    walk_is_sound(path, {}, from, to);
    // The way back walks each passage from its other end.
    walk_is_sound(tovel::battle::logic::floor_path(cells, to, from, {}), {}, to, from);
    // A passage cell of that path blocked: another way, or none.
    int32_t passage = -1;
    // The path starts inside room 0, so its first cell outside the rooms must be one of that
    // room's doors.
    for (int32_t c : path)
        if (f->room_of_cell(grid_no(c)) < 0) {
            passage = c;
            break;
        }
    ASSERT_GE(passage, 0) << "two rooms are joined through passages";
    const std::vector<int32_t> doors = cells.room_exits(0);
    EXPECT_NE(std::find(doors.begin(), doors.end(), passage), doors.end())
        << "the route stage's first cell outside the rooms is a door of the start room";
    const std::vector<int32_t> blocked{passage};
    const std::vector<int32_t> around = tovel::battle::logic::floor_path(cells, from, to, blocked);
    if (!around.empty())
        walk_is_sound(around, blocked, from, to);
    // This holds for an empty path too, so it covers both outcomes: a way around and no way at
    // all.
    EXPECT_EQ(std::find(around.begin(), around.end(), passage), around.end());
}
