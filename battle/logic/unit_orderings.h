// The orders in which the turn flow takes lists of units: companions (displaced ones first, then
// by their turn keys) and hostile units (the second side first, then by size, then by who
// watches whom or who stands ahead in a corridor, then by distance). The comparisons are not
// strict weak orders for every pair, so the lists are sorted by a stable insertion sort that
// stays inside the list for any comparison and always gives the same order for the same input.
// The hostile sort gives that order with fewer comparisons when no two units of one side and
// size touch: each unit's own numbers then order it, and only their ties ask the comparison.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/position_snapshot.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct unit_snapshot_t;

using unit_ref_list_t = std::vector<std::weak_ptr<unit::unit_t>>;

// Sorts the run [first, first + count) in place, keeping equal elements in their order; any
// comparison is safe.
template <typename T, typename Less>
void stable_insertion_sort(T* first, size_t count, Less less)
{
    for (size_t i = 1; i < count; ++i) {
        size_t j = i;
        while (j > 0 && less(first[i], first[j - 1]))
            --j;
        if (j == i)
            continue;
        T moving = std::move(first[i]);
        for (size_t k = i; k > j; --k)
            first[k] = std::move(first[k - 1]);
        first[j] = std::move(moving);
    }
}

template <typename T, typename Less>
void stable_insertion_sort(std::vector<T>& list, Less less)
{
    stable_insertion_sort(list.data(), list.size(), less);
}

// {order, deferred}: the not-deferred unit first, else the smaller order.
bool turn_key_less(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b);

// Whether other, a party companion, makes way for mover, a unit of the party side stepping into
// it: other is not linked, has not moved this turn, is not a computer unit held in place, and
// its turn comes after the mover's. The steps and the turn's blocking search both ask it.
bool companion_makes_way(system_t& battle, const unit::unit_t& mover, unit::unit_t& other);

struct companion_order_t {
    system_t* battle = nullptr;
    stratum::grid_point_t reference_cell{-1, -1};
    const unit::unit_t* reference_unit = nullptr;
    // Whether a unit is displaced, worked out once per unit.
    std::map<const unit::unit_t*, bool> displaced;
};
// Two units as held (null: a unit that has gone).
bool companion_less(unit::unit_t* a, unit::unit_t* b, companion_order_t& context);
// The companions' order of the units named (null: a unit that has gone), as their places:
// order[0] is the place of the unit that goes first. The caller holds the units for the sort's
// length, which frees none of them.
void order_companion_places(const std::vector<unit::unit_t*>& units, companion_order_t& context,
                            std::vector<uint32_t>& order);

struct hostile_order_t {
    system_t* battle = nullptr;
    // 0-based room, -1 none.
    int32_t reference_room = -1;
    // Whether a unit watches the reference unit or sees units (1) or not (0); unset: 0.
    std::function<int32_t(unit::unit_t&)> score_source;
    stratum::grid_point_t reference_point{0, 0};
    std::map<const unit::unit_t*, int32_t> scores;
};
bool hostile_less(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b,
                  hostile_order_t& context);
// The hostile order of the units named (null: a unit that has gone), as their places: order[0]
// is the place of the unit that goes first. The caller holds the units for the sort's length,
// which frees none of them.
void order_hostile_places(const std::vector<unit::unit_t*>& units, hostile_order_t& context,
                          std::vector<uint32_t>& order);

// The battle's units by column, made again when a unit came, went or moved since they were made.
const unit_origins_t& current_unit_origins(system_t& battle);
// The squared distance from the cell to the nearest live unit other than the two named (null
// names none), at most INT_MAX (so INT_MAX when there is none).
int64_t nearest_other_unit(const unit_origins_t& origins, stratum::grid_point_t at, const unit::unit_t* one,
                           const unit::unit_t* two);
// Whether a live unit other than the two named stands at most the squared distance from the cell.
bool other_unit_within(const unit_origins_t& origins, stratum::grid_point_t at, const unit::unit_t* one,
                       const unit::unit_t* two, int64_t squared_distance);

// The order in which a phase offers its candidates the turn, as places of the units it named
// (held by the caller for the sort's length): order[0] is the place of the unit offered the turn
// first. Companions (sides 0 and 1) go by order_companion_places around the acting unit's cell,
// hostile units (sides 2 and 3) by order_hostile_places around the acting unit's room and place,
// scored by whether a unit sees the acting unit, else whether it sees any foe at all.
void order_phase_places(const std::vector<unit::unit_t*>& units, int32_t side, system_t& battle,
                        const std::shared_ptr<unit::unit_t>& acting, std::vector<uint32_t>& order);

// The action's target entries, stable: those whose unit has the companion bit come first, each
// group keeping its order (an entry without a unit counts as without the bit).
void stable_partition_by_side(std::vector<std::shared_ptr<unit_snapshot_t>>& entries);

// A moving unit's search for the unit in its way.
struct blocking_search_t {
    const unit::unit_t* moving = nullptr;
    stratum::grid_rect_t rect{};
    std::function<bool(unit::unit_t&)> test; // unset: every unit counts
};
// The first unit of the battle, in serial order, whose rectangle overlaps the searched one and
// that passes the test; the moving unit is never its own blocker. A party companion that has not
// moved this turn, is not linked and takes its turn after a party mover is no blocker: it will
// make way itself. Null when none blocks.
std::shared_ptr<unit::unit_t> find_blocking_unit(system_t& battle, const blocking_search_t& search);

} // namespace tovel::battle::logic
