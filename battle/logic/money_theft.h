// The money theft effect (kind 62): take_t takes money from the target and hands it to the thief:
// from the party's money (persistent integer 3, capped by the money cap) when the target is a
// party member, from an enemy's carried amount otherwise. The amount at stake is the record's
// count rule at the target's level. The player never takes money.
//
// Nothing is lost: the target gives up only what the thief received, and what an enemy gave up
// beyond that goes back to it. Sums are made in 64 bits and clamped. Objects live for one action.
// Game thread only.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class take_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;

    // Hands the amount to the thief; the amount it received (0: nothing changed hands).
    int32_t give_taken_money(unit_snapshot_t& target, int32_t amount);
};

// How much more money the unit can hold: the party up to the cap, an enemy up to INT_MAX.
int32_t money_room(unit::unit_t& unit);
bool take_possible(unit::unit_t& thief, unit::unit_t& target);
bool has_takeable_money(unit::unit_t& target, const info::skillinf_t& effect);
// The deciders' test of kind 62: 0 worth trying, else 1.
int32_t ai_test_take(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect);

} // namespace tovel::battle::logic
