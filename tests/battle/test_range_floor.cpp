// Shapes laid over a drawn floor: the terrain rules of the range flags, the room and passage
// cases, adjacent walls, and the cell queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/logic/range_floor.h"

using namespace tovel::battle::logic;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

namespace {

using cells = std::vector<grid_point_t>;

// '#' wall, '.' passage, a digit a room cell of that room, 'x' a floor cell that is not passable.
grid_floor_t draw(const std::vector<std::string>& rows)
{
    grid_floor_t f(int32_t(rows[0].size()), int32_t(rows.size()));
    for (int32_t y = 0; y < int32_t(rows.size()); ++y)
        for (int32_t x = 0; x < int32_t(rows[size_t(y)].size()); ++x) {
            char c = rows[size_t(y)][size_t(x)];
            floor_cell_t cell;
            if (c == '#')
                cell = {1, 0, false};
            else if (c == 'x')
                cell = {0, 0, false};
            else if (c >= '1' && c <= '9')
                cell = {0, c - '0', true};
            else
                cell = {0, 0, true};
            f.set(x, y, cell);
        }
    return f;
}

rangeinf_t record(uint32_t flags)
{
    rangeinf_t r;
    r.flags = flags;
    return r;
}

cells lay(const floor_cells_t& f, cells offsets, uint32_t flags, grid_rect_t origin, int origin_flag = 0)
{
    rangeinf_t r = record(flags);
    cells out;
    lay_range_on_floor(out, offsets, &r, f, origin, origin_flag, nullptr);
    return out;
}

grid_rect_t at(int x, int y, int v = 1)
{
    return {x, y, x + v, y + v};
}

} // namespace

TEST(RangeFloor, NoTerrainFlagsLayTheShapeAsItIs)
{
    grid_floor_t f = draw({"###", "#.#", "###"});
    EXPECT_EQ(lay(f, {{0, -1}, {-5, 0}}, 0, at(1, 1)), (cells{{1, 0}, {-4, 1}}));
    cells offsets{{0, 1}};
    cells out;
    lay_range_on_floor(out, offsets, nullptr, f, at(1, 1), 0, nullptr);
    EXPECT_EQ(out, (cells{{1, 2}}));
    EXPECT_TRUE(offsets.empty());
}

TEST(RangeFloor, PassableDropsWallsAndOffGridCells)
{
    grid_floor_t f = draw({"#####", "#..x#", "#.#.#", "#####"});
    EXPECT_EQ(lay(f, {{-1, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {-9, 0}}, range_passable, at(2, 1)),
              (cells{{1, 1}, {3, 2}}));
}

TEST(RangeFloor, OpenPathStopsAtTheFirstBlockedCell)
{
    grid_floor_t f = draw({"###", "#.#", "###", "#.#", "#.#", "###"});
    // Up a line from (1, 4): (1, 3) is reached from the origin, the wall (1, 2) blocks the rest.
    EXPECT_EQ(lay(f, {{0, -1}, {0, -2}, {0, -3}}, range_open_path, at(1, 4)), (cells{{1, 3}}));
}

TEST(RangeFloor, SameRoomKeepsTheOriginsRoom)
{
    grid_floor_t f = draw({"#######", "#11.22#", "#11.22#", "#######"});
    cells shape;
    for (int x = -3; x <= 3; ++x)
        shape.push_back({x, 0});
    EXPECT_EQ(lay(f, shape, range_passable | range_same_room, at(2, 1)), (cells{{1, 1}, {2, 1}}));
    // From the passage the cells chained to the origin through the shape stay: the room cells
    // beside it on both sides, and on from there.
    EXPECT_EQ(lay(f, {{-1, 0}, {1, 0}, {3, 0}}, range_passable | range_same_room, at(3, 1)),
              (cells{{2, 1}, {4, 1}}));
}

TEST(RangeFloor, ConnectedKeepsOnlyChainedCells)
{
    grid_floor_t f = draw({"......", "......"});
    EXPECT_EQ(lay(f, {{1, 0}, {2, 0}, {4, 0}}, range_passable | range_connected, at(0, 0)),
              (cells{{1, 0}, {2, 0}}));
}

TEST(RangeFloor, AdjacentWallsStay)
{
    grid_floor_t f = draw({"###", "#.#", "#.#"});
    EXPECT_EQ(lay(f, {{0, -1}, {1, 0}, {0, 1}, {0, -2}}, range_passable | range_adjacent_walls, at(1, 1)),
              (cells{{1, 0}, {2, 1}, {1, 2}}));
}

TEST(RangeFloor, LinkedCellJoinsTheShape)
{
    grid_floor_t f = draw({"...", "..."});
    rangeinf_t r = record(0);
    cells offsets{{1, 0}}, out;
    grid_point_t linked{0, 1};
    lay_range_on_floor(out, offsets, &r, f, at(0, 0), 1, &linked);
    EXPECT_EQ(out, (cells{{1, 0}, {0, 1}}));
}

TEST(RangeFloor, CellQueries)
{
    grid_floor_t f = draw({"#1.", "#2x"});
    EXPECT_EQ(room_index_at(f, {1, 0}), 0);
    EXPECT_EQ(room_index_at(f, {1, 1}), 1);
    EXPECT_EQ(room_index_at(f, {2, 0}), -1);
    EXPECT_EQ(room_index_at(f, {-1, 0}), -1);
    EXPECT_TRUE(cell_outside_rooms(f, {2, 0}));
    EXPECT_FALSE(cell_outside_rooms(f, {0, 0}));
    EXPECT_FALSE(cell_outside_rooms(f, {1, 0}));
    EXPECT_FALSE(cell_outside_rooms(f, {9, 9}));
    EXPECT_TRUE(cell_is_wall(f, {0, 1}));
    EXPECT_TRUE(cell_is_wall(f, {9, 9}));
    EXPECT_FALSE(cell_is_wall(f, {2, 1}));
}
