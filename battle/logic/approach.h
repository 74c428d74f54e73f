// The cautious approach of computer-controlled units: one step toward a target rectangle that
// weighs, for each candidate cell, how far it is from the target and how many opponents could
// aim at the unit there; the directions that another unit blocked are remembered for the enemy
// decider. When no local step helps, the unit follows the floor's path toward a target in another
// room (around the cells of idle units) or the stretch of its corridor, and only then steps
// straight toward the target.
// A commander whose position is reserved (a kind-3 reserve record of the battle record names its
// serial) stands on the reserved cell for one decision. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

// The directions whose step another unit blocked, with the unit, filled by the approach.
struct blockers_t {
    int32_t dir = -1;
    std::map<int32_t, std::shared_ptr<unit::unit_t>> by_dir;
};

struct approach_request_t {
    int32_t mode = 0;
    int32_t no_stay = 0;
    // 1: in a corridor, keep only the steps that close in when a blocker could be aimed at.
    int32_t aim_mode = 0;
    // false: go straight to the step toward the target.
    bool local = true;
    // The unit's room as the caller found it, -1 in a corridor.
    int32_t room = -1;
    bool* aimable_out = nullptr;
    blockers_t* blockers = nullptr;
};

// 1 stepped, -1 stayed by choice, else the result of the step toward the target (1 or 0).
int32_t approach_rect(act::order_list_t& orders, unit::unit_t& unit, const approach_request_t& request,
                      const stratum::grid_rect_t& target);
int32_t approach_unit(act::order_list_t& orders, unit::unit_t& unit, const approach_request_t& request,
                      const unit::unit_t& target);

// Puts a commander on the cell its first kind-3 reserve record holds and returns the guard that
// puts it back on its own cell when released (while the unit still exists); empty when no
// reservation applies.
std::shared_ptr<void> enter_reserved_position(unit::unit_t& unit);

} // namespace tovel::battle::logic
