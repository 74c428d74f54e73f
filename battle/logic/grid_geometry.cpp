/*
 * Measures distances between cells and areas through their corner cells, looks up and converts
 * cells, and drops listed candidates. Rectangles are half-open: x1 and y1 lie one past the last
 * cell, so the far corner is at x1 - 1, y1 - 1. Both rectangle distances run through
 * rect_distance_by, which differs only in the cell measure it is handed. Nothing is kept between
 * calls.
 */
#include "battle/logic/grid_geometry.h"

#include <algorithm>

#include "data/info_records.h"

namespace tovel::battle::logic {
namespace {

// Differences are taken in 64 bits so unset (INT_MIN) coordinates cannot overflow; the result
// saturates at INT_MAX.
long long absdiff(long long a, long long b)
{
    return a > b ? a - b : b - a;
}

int saturate(long long v)
{
    return v > INT_MAX ? INT_MAX : int(v);
}

// Bit 0 of k picks the last column, bit 1 the last row: with x0 2, x1 5, y0 3, y1 7, k = 1 gives
// (4, 3) and k = 2 gives (2, 6).
grid_point_t corner(const grid_rect_t& r, int k)
{
    return {k & 1 ? r.x1 - 1 : r.x0, k & 2 ? r.y1 - 1 : r.y0};
}

} // namespace

bool rects_overlap(const grid_rect_t& a, const grid_rect_t& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

int cell_rect_distance(int x, int y, const grid_rect_t& r)
{
    // The cast comes before the - 1, since an x1 of INT_MIN would overflow in 32 bits.
    long long dx0 = absdiff(x, r.x0), dx1 = absdiff(x, (long long)r.x1 - 1);
    long long dy0 = absdiff(y, r.y0), dy1 = absdiff(y, (long long)r.y1 - 1);
    long long d = std::min({std::max(dx0, dy0), std::max(dx0, dy1), std::max(dx1, dy0), std::max(dx1, dy1)});
    return saturate(d);
}

int cell_rect_manhattan_distance(int x, int y, const grid_rect_t& r)
{
    long long dx0 = absdiff(x, r.x0), dx1 = absdiff(x, (long long)r.x1 - 1);
    long long dy0 = absdiff(y, r.y0), dy1 = absdiff(y, (long long)r.y1 - 1);
    // Each pairing of a column edge with a row edge is a corner, so the two axes can be minimised
    // separately.
    return saturate(std::min(dx0, dx1) + std::min(dy0, dy1));
}

namespace {

// Between two rectangles: from a single cell, the cell's distance to the other rectangle; otherwise
// the nearest of the first rectangle's corners.
template <typename CellDistance>
int rect_distance_by(const grid_rect_t& a, const grid_rect_t& b, CellDistance cell_distance)
{
    if (a.is_single_cell())
        return cell_distance(a.x0, a.y0, b);
    if (b.is_single_cell())
        return cell_distance(b.x0, b.y0, a);
    // Overlapping areas need not give 0: columns and rows 0-4 against 1-3 give Chebyshev distance
    // 1, from corner (0, 0) to (1, 1).
    int best = INT_MAX;
    for (int k = 0; k < 4; ++k) {
        grid_point_t c = corner(a, k);
        best = std::min(best, cell_distance(c.x, c.y, b));
    }
    return best;
}

} // namespace

int rect_distance(const grid_rect_t& a, const grid_rect_t& b)
{
    return rect_distance_by(a, b, cell_rect_distance);
}

int rect_manhattan_distance(const grid_rect_t& a, const grid_rect_t& b)
{
    return rect_distance_by(a, b, cell_rect_manhattan_distance);
}

bool cell_near_rect(const grid_rect_t& r, int x, int y)
{
    return (long long)r.x0 - 1 <= x && x < (long long)r.x1 + 1 && (long long)r.y0 - 1 <= y &&
           y < (long long)r.y1 + 1;
}

bool cells_adjacent(const grid_point_t& a, const grid_point_t& b)
{
    return absdiff(a.x, b.x) <= 1 && absdiff(a.y, b.y) <= 1;
}

bool cell_binary_search(const grid_point_t* first, const grid_point_t* last, const grid_point_t& p)
{
    const grid_point_t* it = std::lower_bound(first, last, p, stratum::grid_point_less);
    // lower_bound stops at the first point not less than p; it equals p only if p is not less than
    // it either.
    return it != last && !stratum::grid_point_less(p, *it);
}

std::pair<cell_set_t::iterator, bool> cell_set_insert(cell_set_t& set, const grid_point_t& p)
{
    return set.insert(p);
}

bool uint_binary_search(const uint32_t* first, const uint32_t* last, uint32_t value)
{
    return std::binary_search(first, last, value);
}

std::vector<grid_point_t>& cell_indices_to_points(std::deque<uint32_t>::const_iterator first,
                                                  std::deque<uint32_t>::const_iterator last,
                                                  std::vector<grid_point_t>& out, uint32_t width,
                                                  uint32_t cell_count)
{
    for (; first != last; ++first) {
        uint32_t index = *first;
        // With width 10 and cell_count 50, index 23 becomes (3, 2) and index 50 the unset point,
        // so the output keeps one point per index.
        if (index < cell_count && width != 0)
            out.push_back({int32_t(index % width), int32_t(index / width)});
        else
            out.push_back({INT_MIN, INT_MIN});
    }
    return out;
}

} // namespace tovel::battle::logic


namespace tovel::battle::logic {

void filter_candidates_by_unit_ids(std::vector<unit_candidate_t>& candidates, const std::set<int32_t>& ids, int mode,
                                   const candidate_filter_controller_t* npc_controller)
{
    // With ids {5, 7} and an own set {7}, mode 1 removes only 7 and mode -1 only 5; mode 0 or a
    // null controller removes both.
    filter_by_listed_ids(candidates, ids, mode, npc_controller,
                         [](const unit_candidate_t& c) { return c.record ? c.record->id : 0; });
}

} // namespace tovel::battle::logic
