// Step routines of computer-controlled units toward a goal: a rectangle or a cell, an exit of the
// unit's room (the one it used longest ago), an exit away from a threat, or off its own recent
// trail. Each ranks its candidate steps by a fixed key, breaks ties with the controller's rng[0]
// and tries them in order through step_unit (ai_steps.h) until one works. The routines leave the
// controller's roam_goal as each says. Game thread only.
#pragma once

#include <cstdint>

#include "battle/act/order.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

// True when the unit stepped, or stayed because no step brings it closer.
bool step_toward_rect(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t no_stay,
                      int32_t avoid_marked, const stratum::grid_rect_t& target);
bool step_toward_cell(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t no_stay,
                      int32_t avoid_marked, const stratum::grid_point_t& cell);
// 1 stepped, -1 no step possible, 0 the unit has no trail.
int32_t step_off_trail(act::order_list_t& orders, unit::unit_t& unit, int32_t mode);
bool roam_to_exit(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t room);
bool escape_by_exit(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t room,
                    const unit::unit_t& threat);

} // namespace tovel::battle::logic
