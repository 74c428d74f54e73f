// Operations on the lists of cells and units that target resolution, the action pipeline and the
// effects narrow step by step, and the distances they measure. Removals keep the order of what
// they keep; nothing here changes a unit. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/floor/grid_types.h"

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// Removes the units whose area does not strictly overlap r; returns the new size.
size_t keep_units_in_area(unit_list_t& units, const stratum::grid_rect_t& r);
// Moves the cells whose direction from p is the unit's facing to the front (an unstable two-ended
// partition); returns the partition point.
size_t keep_cells_in_facing(std::vector<stratum::grid_point_t>& cells, float px, float py, const unit::unit_t& u);
// The k units whose area centres are nearest p come first, nearest first.
void nearest_units_first(unit_list_t& units, size_t k, float px, float py);
void drop_pairs_by_predicate(std::vector<std::pair<int32_t, int32_t>>& pairs,
                             const std::function<bool(const std::pair<int32_t, int32_t>&)>& predicate);
void drop_player(unit_list_t& units);
// Keeps the live units bound by a kind-134 effect (their flag or a kind-134 passive).
void keep_live_kind134_units(unit_list_t& units);
// A single-cell area: the Chebyshev distance; else the corner-cell distance of the area.
int cell_or_area_distance(const stratum::grid_rect_t& a, const stratum::grid_point_t& c);
int point_distance(const stratum::grid_point_t& a, const stratum::grid_point_t& b);
inline bool cells_differ(int32_t a, int32_t b)
{
    return a != b;
}
// Every cell of every area (given in the order of their set), rows then columns.
void cells_of_areas(const std::vector<stratum::grid_rect_t>& areas,
                    std::set<stratum::grid_point_t, stratum::grid_point_order>& out);

// Element-wise sums of four doubles.
struct double4_t {
    double v[4];
};
double4_t add_double4(const double4_t& a, const double4_t& b);

} // namespace tovel::battle::logic
