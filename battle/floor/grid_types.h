// Points and rectangles of the floor grid, shared by the floor, the units and the battle rules.
// x grows to the right, y downwards; INT_MIN marks an unset coordinate; a rectangle's upper
// edges x1 and y1 are exclusive, so a one-cell rectangle at (x, y) is {x, y, x + 1, y + 1}.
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

} // namespace tovel::stratum
