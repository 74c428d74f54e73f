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

// passive_sum: skipped when p20 is set and the unit holds p20, or p16 is set and the unit does
// not hold p16; otherwise total += f32.
passive_visitor_t passive_sum_visitor(const unit::unit_t& unit, double& total);
// The AI's own-list test: skipped unless p20 is id; true when the unit holds p16 (p24 set) or
// when it does not (p24 clear).
passive_visitor_t own_list_visitor(const unit::unit_t& unit, int32_t id);
// The AI's passive sets. Kind 87: when the unit's holding p16 agrees with p24, p20 goes to first
// (p28 set) or second. Kind 165: when the unit's holding p20 disagrees with p24, p16 goes to
// first.
passive_visitor_t kind87_set_visitor(const unit::unit_t& unit, std::set<int32_t>& first, std::set<int32_t>& second);
passive_visitor_t kind165_set_visitor(const unit::unit_t& unit, std::set<int32_t>& out);
// Kind 122, a computer-controlled unit's chance bans: p16 goes to first (p20 set) or second either
// at once, when the controller's state asks for it, or when its chance f32 came up. The chance
// is drawn once per passive id from the controller's rng[0] and kept in its passive_draws; a
// record with f32 <= 0 that does not apply at once is skipped without a draw.
//   at once: a friendly unit while the controller is not alerted; another unit while it does not
//   see a foe (sighting 0), or with p24 set while its sighting is even.
passive_visitor_t kind122_set_visitor(const unit::unit_t& unit, ai_t& ai, std::set<int32_t>& first,
                                      std::set<int32_t>& second);

// The side of a unit for the three-valued records: 2 for a top unit, 1 for another unit of the
// other side, 0 for the party.
int unit_side(const unit::unit_t& unit);

} // namespace tovel::battle::logic
