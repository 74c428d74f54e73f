// The floor grid, shared by the floor, the units and the battle rules: points, rectangles, cell
// numbers, the eight directions and the placement of cells in the world.
//
// x grows to the right, y downwards; INT_MIN marks an unset coordinate (NaN in float forms); a
// rectangle's upper edges x1 and y1 are exclusive, so a one-cell rectangle at (x, y) is
// {x, y, x + 1, y + 1}. A cell number is x + y * W; -1 means off the floor.
//
// The floor's size lives in three program-wide values that only the floor build and the floor
// restore write; everything else reads them. One cell is 5 world units; the floor lies in the
// plane y = 0, centred on the origin, world x following grid x and world z running against grid
// y. Game thread only.
#pragma once

#include <climits>
#include <cstdint>

namespace tovel::stratum {

struct grid_point_t {
    int32_t x = INT_MIN;
    int32_t y = INT_MIN;

    friend bool operator==(const grid_point_t&, const grid_point_t&) = default;
};

struct grid_rect_t {
    int32_t x0 = INT_MIN;
    int32_t y0 = INT_MIN;
    int32_t x1 = INT_MIN + 1;
    int32_t y1 = INT_MIN + 1;

    bool is_single_cell() const { return x1 == x0 + 1 && y1 == y0 + 1; }
    friend bool operator==(const grid_rect_t&, const grid_rect_t&) = default;
};

// Row-major order of cells: by y first, then by x.
inline bool grid_point_less(const grid_point_t& a, const grid_point_t& b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

struct grid_point_order {
    bool operator()(const grid_point_t& a, const grid_point_t& b) const { return grid_point_less(a, b); }
};

// The cell number of a point; -1 off the floor.
using grid_no = int32_t;
// A direction 0-7, clockwise from up.
using dir_no = int32_t;

// The floor's size: columns, rows and cells. 0 until a floor exists.
extern uint32_t floor_grid_width;
extern uint32_t floor_grid_height;
extern uint32_t floor_grid_cells;
// Publishes a floor's size (the floor build and restore).
void set_floor_grid_size(uint32_t width, uint32_t height);

struct grid_float_t {
    float x;
    float y;
};

struct world_point_t {
    float x;
    float y;
    float z;
};

grid_no grid_cell_index(uint32_t x, uint32_t y);
grid_no grid_cell_index(const grid_point_t& p);
grid_point_t cell_index_to_point(uint32_t n);
grid_float_t grid_point_to_float(const grid_point_t& p);
// NaN becomes INT_MIN; other values round to the nearest integer, ties to even.
grid_point_t float_to_grid_point(float x, float y);
grid_no float_point_cell_index(float x, float y);
// The centre of a rectangle in grid coordinates (cell centres are whole numbers).
grid_float_t grid_cell_centre(const grid_rect_t& r);
grid_float_t grid_rects_midpoint(const grid_rect_t& a, const grid_rect_t& b);

// One axis of the world conversion: n cells on the axis, flip for the y axis.
float grid_axis_to_world(float v, int32_t n, bool flip);
float world_axis_to_grid(float w, int32_t n, bool flip);
world_point_t grid_float_to_world(float x, float y);
// As grid_float_to_world, lifted by h unless h is NaN.
world_point_t grid_float_to_world_at(float x, float y, float h);
world_point_t grid_to_world(const grid_rect_t& r);
world_point_t grid_point_to_world(const grid_point_t& p);
world_point_t cell_index_to_world(uint32_t n);

// The grid step of a direction; {0, 0} for anything but 0-7.
grid_point_t dir_offset(uint32_t d);
// The unit vector of a direction; {0, 0} for anything but 0-7.
grid_float_t dir_unit_vector(uint32_t d);
// d turned by n eighths (either way); -1 when d is not a direction.
dir_no rotate_dir(uint32_t d, int32_t n);
// Radians, 0 = up, growing clockwise; NaN for {0, 0} (battle::logic::vector_angle, whose
// angle_to_dir8 gives the nearest direction).
float step_angle(const grid_point_t& step);
// The same convention for a world vector seen from above; NaN when it has no x or z.
float world_vector_angle(const world_point_t& v);

} // namespace tovel::stratum
