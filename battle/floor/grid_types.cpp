/*
 * Converts between cell numbers, integer cell points, float grid coordinates and world positions,
 * and steps, turns and measures the eight directions. The conversions chain: a cell number becomes
 * a point, the point a float pair, and the pair a world position through grid_axis_to_world. An
 * unset INT_MIN turns into NaN on the way and stays NaN to the end. Cell numbers and world
 * positions depend on the size last given to set_floor_grid_size, so they hold only for that
 * floor.
 */
#include "battle/floor/grid_types.h"

#include <cmath>
#include <limits>

#include "battle/logic/direction.h"
#include "data/numeric.h"

namespace tovel::stratum {

uint32_t floor_grid_width = 0;
uint32_t floor_grid_height = 0;
uint32_t floor_grid_cells = 0;

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float cell_world_size = 5.0f;

constexpr grid_point_t dir_steps[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// Averages the first and last cell of the half-open range: 3 to 6 holds cells 3, 4 and 5 and gives
// 4, while 3 to 5 gives 3.5.
float axis_centre(int32_t lo, int32_t hi_exclusive)
{
    float a = lo == INT_MIN ? nan_f : float(lo);
    // Unsigned subtraction lets INT_MIN wrap where a signed one would overflow. An unset edge of
    // INT_MIN + 1 gives INT_MIN here and so NaN.
    int32_t last = int32_t(uint32_t(hi_exclusive) - 1u);
    float b = last == INT_MIN ? nan_f : float(last);
    return a == b ? a : a + (b - a) * 0.5f;
}

float midpoint(float c1, float c2)
{
    return c1 == c2 ? c1 : c1 + (c2 - c1) * 0.5f;
}

} // namespace

void set_floor_grid_size(uint32_t width, uint32_t height)
{
    floor_grid_width = width;
    floor_grid_height = height;
    floor_grid_cells = width * height;
}

grid_no grid_cell_index(uint32_t x, uint32_t y)
{
    if (x < floor_grid_width && y < floor_grid_height)
        return grid_no(x + y * floor_grid_width);
    return -1;
}

grid_no grid_cell_index(const grid_point_t& p)
{
    // A negative coordinate becomes a huge unsigned one, so the single upper-bound test also
    // rejects it.
    return grid_cell_index(uint32_t(p.x), uint32_t(p.y));
}

grid_point_t cell_index_to_point(uint32_t n)
{
    // While no floor exists the count is 0, so this test also keeps the division by a zero width
    // from being reached.
    if (n < floor_grid_cells)
        return {int32_t(n % floor_grid_width), int32_t(n / floor_grid_width)};
    return {INT_MIN, INT_MIN};
}

grid_float_t grid_point_to_float(const grid_point_t& p)
{
    return {p.x == INT_MIN ? nan_f : float(p.x), p.y == INT_MIN ? nan_f : float(p.y)};
}

grid_point_t float_to_grid_point(float x, float y)
{
    auto one = [](float v) { return std::isnan(v) ? INT_MIN : int32_t(data::round_half_even(v)); };
    return {one(x), one(y)};
}

grid_no float_point_cell_index(float x, float y)
{
    return grid_cell_index(float_to_grid_point(x, y));
}

grid_float_t grid_cell_centre(const grid_rect_t& r)
{
    return {axis_centre(r.x0, r.x1), axis_centre(r.y0, r.y1)};
}

grid_float_t grid_rects_midpoint(const grid_rect_t& a, const grid_rect_t& b)
{
    grid_float_t c1 = grid_cell_centre(a);
    if (a == b)
        return c1;
    grid_float_t c2 = grid_cell_centre(b);
    return {midpoint(c1.x, c2.x), midpoint(c1.y, c2.y)};
}

float grid_axis_to_world(float v, int32_t n, bool flip)
{
    if (std::isnan(v))
        return v;
    // With n = 10, grid 0 maps to -25 unflipped; flipped it first becomes 9 and maps to 20.
    float g = flip ? float(n - 1) - v : v;
    return (g - float(n) * 0.5f) * cell_world_size;
}

float world_axis_to_grid(float w, int32_t n, bool flip)
{
    if (std::isnan(w))
        return w;
    float g = float(n) * 0.5f + w / cell_world_size;
    // Undoes grid_axis_to_world: world 20 with n = 10 gives 9, and flipped 0.
    return flip ? float(n - 1) - g : g;
}

world_point_t grid_float_to_world(float x, float y)
{
    return {grid_axis_to_world(x, int32_t(floor_grid_width), false), 0.0f,
            grid_axis_to_world(y, int32_t(floor_grid_height), true)};
}

world_point_t grid_float_to_world_at(float x, float y, float h)
{
    world_point_t w = grid_float_to_world(x, y);
    if (!std::isnan(h))
        w.y = 0.0f + h;
    return w;
}

world_point_t grid_to_world(const grid_rect_t& r)
{
    grid_float_t c = grid_cell_centre(r);
    return grid_float_to_world(c.x, c.y);
}

world_point_t grid_point_to_world(const grid_point_t& p)
{
    grid_float_t f = grid_point_to_float(p);
    return grid_float_to_world(f.x, f.y);
}

world_point_t cell_index_to_world(uint32_t n)
{
    return grid_point_to_world(cell_index_to_point(n));
}

grid_point_t dir_offset(uint32_t d)
{
    return d < 8 ? dir_steps[d] : grid_point_t{0, 0};
}

grid_float_t dir_unit_vector(uint32_t d)
{
    static const float diagonal = float(1.0 / std::sqrt(2.0));
    if (d >= 8)
        return {0.0f, 0.0f};
    grid_point_t s = dir_steps[d];
    if (s.x != 0 && s.y != 0)
        return {s.x * diagonal, s.y * diagonal};
    return {float(s.x), float(s.y)};
}

dir_no rotate_dir(uint32_t d, int32_t n)
{
    if (d >= 8)
        return -1;
    // The sum is 64-bit so a large n cannot overflow, and % keeps the sign: d = 1, n = -3 gives
    // -2, then 6.
    int32_t r = int32_t((int64_t(d) + n) % 8);
    return r < 0 ? r + 8 : r;
}

float step_angle(const grid_point_t& step)
{
    return battle::logic::vector_angle(float(step.x), float(step.y));
}

float world_vector_angle(const world_point_t& v)
{
    // World z runs against grid y, so it is negated to match step_angle.
    return battle::logic::vector_angle(v.x, -v.z);
}

} // namespace tovel::stratum
