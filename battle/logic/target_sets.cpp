/*
 * Narrows lists of units, cells and pairs in place and measures grid distances. The filters hold
 * no state and do not depend on each other, so a caller chains them in the order it needs. They
 * differ in how they treat null units, which decides what may follow them.
 */
#include "battle/logic/target_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

size_t keep_units_in_area(unit_list_t& units, const stratum::grid_rect_t& r)
{
    units.erase(std::remove_if(units.begin(), units.end(),
                               [&](const auto& u) { return !u || !rects_overlap(unit_rect(*u), r); }),
                units.end());
    return units.size();
}

size_t keep_cells_in_facing(std::vector<stratum::grid_point_t>& cells, float px, float py, const unit::unit_t& u)
{
    auto qualifies = [&](const stratum::grid_point_t& c) {
        const float dx = c.x == INT32_MIN ? NAN : float(c.x) - px;
        const float dy = c.y == INT32_MIN ? NAN : float(c.y) - py;
        return dir8_from_vector(dx, dy) == u.dir;
    };
    // Nothing is erased; the caller cuts the list at the result. With no, yes, no, yes the first
    // and last swap to yes, yes, no, no and the result is 2; an empty list gives 0.
    size_t front = 0, back = cells.size();
    for (;;) {
        while (front < back && qualifies(cells[front]))
            ++front;
        while (front < back && !qualifies(cells[back - 1]))
            --back;
        if (front >= back)
            return front;
        std::swap(cells[front], cells[back - 1]);
        ++front;
        --back;
    }
}

// Every entry must be non-null, since key reads it. Squared distances give the same order as
// distances, k is cut to the list size, and the units after the first k are left in no particular
// order.
void nearest_units_first(unit_list_t& units, size_t k, float px, float py)
{
    auto key = [&](const std::shared_ptr<unit::unit_t>& u) {
        float cx, cy;
        rect_centre(unit_rect(*u), cx, cy);
        const float dx = cx - px, dy = cy - py;
        return dx * dx + dy * dy;
    };
    k = std::min(k, units.size());
    std::partial_sort(units.begin(), units.begin() + std::ptrdiff_t(k), units.end(),
                      [&](const auto& a, const auto& b) { return key(a) < key(b); });
}

void drop_pairs_by_predicate(std::vector<std::pair<int32_t, int32_t>>& pairs,
                             const std::function<bool(const std::pair<int32_t, int32_t>&)>& predicate)
{
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), predicate), pairs.end());
}

// Null entries survive this filter, while keep_units_in_area and keep_live_kind134_units drop
// them.
void drop_player(unit_list_t& units)
{
    units.erase(std::remove_if(units.begin(), units.end(),
                               [](const auto& u) { return u && u->is_player(); }),
                units.end());
}

void keep_live_kind134_units(unit_list_t& units)
{
    units.erase(std::remove_if(units.begin(), units.end(),
                               [](const auto& u) {
                                   return !u || !is_live_dp_consumer(*u);
                               }),
                units.end());
}

int cell_or_area_distance(const stratum::grid_rect_t& a, const stratum::grid_point_t& c)
{
    // Widened to 64 bits so that a difference with an INT_MIN coordinate cannot overflow. Area
    // (3,3)-(4,4) and cell (5,7) give max(2, 4) = 4.
    if (int64_t(a.x1) - a.x0 == 1 && int64_t(a.y1) - a.y0 == 1)
        return int(std::max(std::llabs(int64_t(c.x) - a.x0), std::llabs(int64_t(c.y) - a.y0)));
    return cell_rect_distance(c.x, c.y, a);
}

int point_distance(const stratum::grid_point_t& a, const stratum::grid_point_t& b)
{
    return int(std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y)));
}

void cells_of_areas(const std::vector<stratum::grid_rect_t>& areas,
                    std::set<stratum::grid_point_t, stratum::grid_point_order>& out)
{
    // Adds to whatever out already holds; a cell shared by several areas is stored once.
    for (const stratum::grid_rect_t& a : areas)
        for (const stratum::grid_point_t& c : rect_cells_sorted(a))
            out.insert(c);
}

double4_t add_double4(const double4_t& a, const double4_t& b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}

} // namespace tovel::battle::logic
