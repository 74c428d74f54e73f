// Passive visitors that read a battle unit: its own passive list (the conditions it carries, each
// with an id) and its side. Each captures the unit and its state by reference; the caller keeps
// them alive for the walk. See passive_visitors.h for the record fields.
#pragma once

#include <cstdint>
#include <set>

#include "battle/logic/passive_visitors.h"

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

class ai_t;

// passive_sum: skipped when param2 is set and the unit holds param2, or param is set and the
// unit does not hold param; otherwise total += value.
passive_visitor_t passive_sum_visitor(const unit::unit_t& unit, double& total);
// The AI's own-list test: skipped unless param2 is id; true when the unit holds param (param3
// set) or when it does not (param3 clear).
passive_visitor_t own_list_visitor(const unit::unit_t& unit, int32_t id);
// The AI's passive sets. condition_skill_ban: when the unit's holding param agrees with param3,
// param2 goes to first (param4 set) or second. condition_skill_gate: when the unit's holding
// param2 disagrees with param3, param goes to first.
passive_visitor_t condition_ban_visitor(const unit::unit_t& unit, std::set<int32_t>& first, std::set<int32_t>& second);
passive_visitor_t condition_gate_visitor(const unit::unit_t& unit, std::set<int32_t>& out);
// chance_skill_ban, a computer-controlled unit's chance bans: param goes to first (param2 set)
// or second either at once, when the controller's state asks for it, or when its chance value
// came up. The chance is drawn once per passive id from the controller's rng[0] and kept in its
// passive_draws; a record with value <= 0 that does not apply at once is skipped without a draw.
//   at once: a friendly unit while the controller is not alerted; another unit while it does not
//   see a foe (sighting 0), or with param3 set while its sighting is even.
passive_visitor_t chance_ban_visitor(const unit::unit_t& unit, ai_t& ai, std::set<int32_t>& first,
                                     std::set<int32_t>& second);
// An enemy's restraint (kind 52) is in force when param is 0; otherwise only while the enemy,
// unless it is a commander, carries items, or while its take stock is set and positive.
passive_visitor_t kind52_in_force(const unit::unit_t& unit);

// The side of a unit for the three-valued records: 2 for a top unit, 1 for another unit of the
// other side, 0 for the party.
int unit_side(const unit::unit_t& unit);

} // namespace tovel::battle::logic
