// Effects that move units across the floor: a walk of several cells in the user's facing (kind 51,
// planned here and walked later by the battle), a dash forward or backward (20) and a swap of
// places with an adjacent target (49). A unit that holds another one without being held itself
// (anchored) cannot walk, dash or swap.
//
// The walk only tries its steps: every unit of the player's side stands where it stood when the
// hook returns, and the plan records how far to walk and which companions trade places on the
// way. Dash and swap move units at once and report the moves to the order.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/effect.h"

namespace tovel::battle::logic {

// The walk a walk effect leaves for the battle: steps to go, the origin the steps count from, and
// the companions (serials) that trade places with the walker on the way.
struct move_plan_t {
    int32_t steps = 0;
    uint8_t active = 1;
    int32_t origin_x = 0;
    int32_t origin_y = 0;
    std::set<int32_t> displaced;
    // Where each displaced companion stands once the walker has passed it.
    std::map<int32_t, stratum::grid_point_t> displaced_cells;
};

// Holds another unit without being held: it cannot move by itself.
bool unit_anchored(const unit::unit_t& u);

// When the unit is held by another one, that one lets go: its hold conditions end with their
// presentation in the order.
void release_link_owner(act::action_t& order, unit::unit_t& held);

// Every live unit of the battle's unit map, in map order.
std::vector<std::shared_ptr<unit::unit_t>> collect_live_units(system_t& battle);
// The live unit whose rectangle holds the cell, or null.
std::shared_ptr<unit::unit_t> live_unit_at(system_t& battle, stratum::grid_point_t cell);
// Moves every unit of the map back to its recorded top-left cell.
using unit_positions_t = std::map<std::shared_ptr<unit::unit_t>, stratum::grid_point_t>;
void restore_unit_positions(const unit_positions_t& positions);

// Whether the mover (one cell in size) may trade places with the other unit.
bool can_swap(const unit::unit_t& mover, const unit::unit_t& other);
struct swap_places_t {
    stratum::grid_point_t other_to;
    stratum::grid_point_t mover_to;
    bool fits = false;
};
// Where both units go; fits when each may stand there with both lifted off the floor.
swap_places_t swap_destinations(unit::unit_t& mover, unit::unit_t& other);
// The deciders' test of kind 49: 0 the swap would act on the target, 2 it would not.
int32_t swap_ai_test(unit::unit_t& user, unit::unit_t& target);

// Kind 51.
class walk_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// Kind 20.
class dash_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// Kind 49.
class swap_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

} // namespace tovel::battle::logic
