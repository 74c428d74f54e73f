// The turn steps of the computer-controlled units when their side's phases begin: each unit
// decides through its decision slot, its turn ends (its conditions advance) and its HP drifts
// (a fed party's companions regenerate). An enemy's step is announced by an on-enemy order; while
// time stands still the enemies neither decide nor see their conditions advance.
//
// Game thread only.
#pragma once

#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::unit {
class valet_unit_t;
class enemy_unit_t;
} // namespace tovel::battle::unit

namespace tovel::battle::logic {

// with_turn false (the terminal phase row): only the HP upkeep runs.
void companion_turn_step(unit::valet_unit_t& unit, act::order_list_t& orders,
                         const std::shared_ptr<unit::unit_t>& viewer, bool with_turn);
void enemy_turn_step(unit::enemy_unit_t& unit, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer);

} // namespace tovel::battle::logic
