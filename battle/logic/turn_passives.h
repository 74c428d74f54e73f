// The HP a unit gains and loses once a turn from its passives and conditions: fractions of its
// maximum HP (kind 23) and absolute amounts (kind 22) under the conditions they name (or always
// while the unit is active, key -3: the largest gain and the smallest loss only), poison turned
// into healing (kind 124) or ignored (kind 76), and the loss multipliers of kind 44. The results
// go into the step record with their log lines; the record's change is applied afterwards.
//
// Game thread only.
#pragma once

#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct step_hp_record_t;

// parts bit 0: the passive sums; bit 1: the hazards (not kept on this floor's rules yet). Nothing
// happens while time is stopped.
void apply_turn_passive_values(unit::unit_t& unit, act::order_list_t& orders,
                               const std::shared_ptr<unit::unit_t>& viewer, step_hp_record_t& record, int parts,
                               bool time_stopped);

} // namespace tovel::battle::logic
