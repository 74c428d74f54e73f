// The HP a unit gains and loses once a turn from its passives and conditions: fractions of its
// maximum HP (kind 23) and absolute amounts (kind 22) under the conditions they name (or always
// while the unit is active, key -3: the largest gain and the smallest loss only), poison turned
// into healing (kind 124) or ignored (kind 76), the squeeze of a held unit by its holder (kind 74),
// the loss multipliers of kind 44, and the hazards lying under the unit (at most one hits a turn).
// The results go into the step record with their log lines; the record's change is applied
// afterwards.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct step_hp_record_t;
struct unit_snapshot_t;

// parts bit 0: the passive sums; bit 1: the hazards. Nothing happens while time is stopped.
void apply_turn_passive_values(unit::unit_t& unit, act::order_list_t& orders,
                               const std::shared_ptr<unit::unit_t>& viewer, step_hp_record_t& record, int parts,
                               bool time_stopped);

// One object under a unit offered to the hazard walk: a hazard of btUnit id 1015 (loss key -4) or
// 1016 (key -5) hits with its btSkill attack row of the same id, its btUnit record
// standing for the attacker. True (and the damage taken from the key's loss) when it hit.
bool apply_hazard_damage(const unit::object_t& object, unit_snapshot_t& attacker, unit_snapshot_t& defender,
                         std::map<int32_t, double>& losses);

} // namespace tovel::battle::logic
