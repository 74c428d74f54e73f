// The turn steps of the computer-controlled units when their side's phases begin: each unit
// decides through its decision slot, its turn ends (its conditions advance) and its HP drifts
// (a fed party's companions regenerate). An enemy's step is announced by an on-enemy order; while
// time stands still the enemies neither decide nor see their conditions advance.
//
// Mimics (enemies with a kind-84 passive) may hide in a disguise instead of acting while nobody is
// near; a disguised one stays hidden until a unit stands next to it. A top enemy carrying the
// growth condition rises one level at the end of its step.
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

// True when the enemy spends its turn hidden: it stays disguised, or it has just put its
// disguise on (its kind-84 passives give the chance). Nobody may share its room or stand within
// its range, and no object or room exit may lie at its feet.
bool mimic_turn(unit::enemy_unit_t& enemy, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer);
// Growth: an enemy carrying condition 0x2400002d (and not 0x24000038) rises one level, shown
// with a level order; the growth conditions are taken off.
void grow_enemy(unit::enemy_unit_t& enemy, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer);

} // namespace tovel::battle::logic
