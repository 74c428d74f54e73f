// What follows a unit's turn end once its HP outcome is known: the step record's change and
// popups are shown, and a unit they brought down falls. The death gate hides a fallen companion;
// the defeat gate settles a defeat (rewards and hide order), or for the player writes the
// battle's result record. A record without a change or popups does nothing.
//
// Game thread only.
#pragma once

#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::unit {
class valet_unit_t;
}

namespace tovel::battle::logic {

struct step_hp_record_t;

// Shows the record's HP change and popups for the unit; true when the unit fell.
bool present_condition_result(act::order_list_t& orders, unit::unit_t& unit, step_hp_record_t& record,
                              const std::shared_ptr<unit::unit_t>& viewer);
// A fallen companion: its hug is released and its hide order queued. True when it fell.
bool present_death_after_conditions(act::order_list_t& orders, unit::valet_unit_t& unit, step_hp_record_t& record,
                                    const std::shared_ptr<unit::unit_t>& viewer);
// A fallen unit's defeat with the record's change kind as the reason; the player's fall writes
// the result record with the record's inflictor as the attacker. True when it fell.
bool present_defeat_after_conditions(act::order_list_t& orders, unit::unit_t& unit, step_hp_record_t& record,
                                     const std::shared_ptr<unit::unit_t>& viewer);

} // namespace tovel::battle::logic
