// Cell numbers, rectangles, directions and world placement of the floor grid.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "battle/floor/grid_types.h"
#include "battle/logic/direction.h"

using namespace tovel::stratum;

namespace {

// Cell numbers and world positions depend on a grid size shared by the process. Resetting it in
// the destructor means a failed assertion cannot leave this test's size behind. It resets to 0 by
// 0, not to the previous size, so scopes should not be nested.
struct floor_size_scope {
    floor_size_scope(uint32_t w, uint32_t h) { set_floor_grid_size(w, h); }
    ~floor_size_scope() { set_floor_grid_size(0, 0); }
};

} // namespace

TEST(FloorGrid, CellNumbersStayOnTheFloor)
{
    floor_size_scope size(10, 8);
    EXPECT_EQ(grid_cell_index(grid_point_t{-1, 0}), -1);
    EXPECT_EQ(grid_cell_index(grid_point_t{10, 0}), -1);
    EXPECT_EQ(grid_cell_index(grid_point_t{INT_MIN, INT_MIN}), -1);
    // A cell number is x + y * width: 9 + 7 * 10 = 79, the last of 80 cells. In reverse, 23 gives
    // x = 23 % 10 = 3 and y = 23 / 10 = 2.
    EXPECT_EQ(grid_cell_index(grid_point_t{9, 7}), 79);
    EXPECT_EQ(cell_index_to_point(80), (grid_point_t{INT_MIN, INT_MIN}));
    EXPECT_EQ(cell_index_to_point(uint32_t(-1)), (grid_point_t{INT_MIN, INT_MIN}));
    EXPECT_EQ(cell_index_to_point(23), (grid_point_t{3, 2}));
}

TEST(FloorGrid, NoFloorMeansNoCells)
{
    floor_size_scope size(0, 0);
    EXPECT_EQ(grid_cell_index(0u, 0u), -1);
    world_point_t w = grid_float_to_world(2.0f, 3.0f);
    EXPECT_FLOAT_EQ(w.x, 10.0f);
    // z is 5 * (height / 2 - 1 - y), so a height of 0 leaves 5 * (-1 - 3) = -20.
    EXPECT_FLOAT_EQ(w.z, 5.0f * (-1.0f - 3.0f));
}

TEST(FloorGrid, CentresOfRectangles)
{
    grid_float_t c = grid_cell_centre({2, 3, 3, 4});
    EXPECT_EQ(c.x, 2.0f);
    EXPECT_EQ(c.y, 3.0f);
    // The far edges are exclusive: columns 2 to 4 have their centre at (2 + 5 - 1) / 2 = 3.
    c = grid_cell_centre({2, 3, 5, 4});
    EXPECT_EQ(c.x, 3.0f);
    EXPECT_EQ(c.y, 3.0f);
    c = grid_cell_centre(grid_rect_t{});
    EXPECT_TRUE(std::isnan(c.x) && std::isnan(c.y));
    c = grid_rects_midpoint({0, 0, 1, 1}, {4, 2, 5, 3});
    EXPECT_EQ(c.x, 2.0f);
    EXPECT_EQ(c.y, 1.0f);
}

TEST(FloorGrid, WorldPlacementRoundTrips)
{
    floor_size_scope size(10, 8);
    world_point_t a = grid_point_to_world({0, 0});
    EXPECT_EQ(a.x, -25.0f);
    EXPECT_EQ(a.y, 0.0f);
    // Rows run against z: row 0 is at 5 * (4 - 1 - 0) = 15 and row 7 at 5 * (4 - 1 - 7) = -20.
    EXPECT_EQ(a.z, 15.0f);
    world_point_t b = cell_index_to_world(79);
    EXPECT_EQ(b.x, 20.0f);
    EXPECT_EQ(b.z, -20.0f);
    EXPECT_EQ(world_axis_to_grid(-25.0f, 10, false), 0.0f);
    EXPECT_EQ(world_axis_to_grid(15.0f, 8, true), 0.0f);
    EXPECT_EQ(grid_float_to_world_at(0.0f, 0.0f, 2.0f).y, 2.0f);
    EXPECT_EQ(grid_float_to_world_at(0.0f, 0.0f, NAN).y, 0.0f);
    EXPECT_EQ(float_point_cell_index(NAN, 1.0f), -1);
    // Halves go to the even neighbour: 2.5 drops to 2, while 3.5 rises to 4.
    EXPECT_EQ(float_to_grid_point(2.5f, 3.5f), (grid_point_t{2, 4}));
}

TEST(FloorGrid, DirectionsTurnAndMeasure)
{
    // Turns wrap modulo 8 both ways: 6 - 15 = -9, which is 7. A start outside 0 to 7 gives -1,
    // even for a turn of 0.
    struct turn_t {
        uint32_t d;
        int32_t n;
        int32_t expected;
    } turns[] = {{0, -1, 7}, {7, 1, 0}, {6, -15, 7}, {8, 0, -1}, {2, 16, 2}};
    for (const turn_t& t : turns)
        EXPECT_EQ(rotate_dir(t.d, t.n), t.expected) << t.d << " by " << t.n;
    EXPECT_EQ(dir_offset(8), (grid_point_t{0, 0}));
    EXPECT_EQ(dir_offset(3), (grid_point_t{1, 1}));
    EXPECT_TRUE(std::isnan(step_angle({0, 0})));
    EXPECT_EQ(step_angle({0, -1}), 0.0f);
    EXPECT_FLOAT_EQ(step_angle({1, 0}), float(std::numbers::pi / 2));
    const float pi = float(std::numbers::pi);
    // The floor's angles turn into directions by the battle's one rule, each step into its own.
    for (uint32_t d = 0; d < 8; ++d)
        EXPECT_EQ(tovel::battle::logic::angle_to_dir8(step_angle(dir_offset(d))), int(d)) << d;
    EXPECT_EQ(tovel::battle::logic::angle_to_dir8(step_angle({0, 0})), -1);
    grid_float_t v = dir_unit_vector(5);
    EXPECT_FLOAT_EQ(v.x, -float(1 / std::sqrt(2.0)));
    EXPECT_FLOAT_EQ(v.y, float(1 / std::sqrt(2.0)));
    EXPECT_EQ(dir_unit_vector(9).x, 0.0f);
    EXPECT_FLOAT_EQ(world_vector_angle({1.0f, 0.0f, 0.0f}), pi / 2);
}
