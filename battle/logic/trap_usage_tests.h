// The deciders' tests of two effect kinds that exist for the AI's sake: laying traps (kind 59)
// is worth it while the floor's special traps are shown, or hidden, as the record's AI mode asks;
// the usage-rate effect (kind 65) steers through its "usage-rate" parameter entry whether a
// skill is used at all: by the user's share of HP, by the distance to the player and by how many
// friends and traps there are. Codes as in effect_memo.h. Game thread only.
#pragma once

#include <cstdint>

#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

int32_t add_trap_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record, int32_t option);
// Advances the user's controller generator rng[2] by one step per call it gets past the
// parameter lookup; the draws use a copy.
int32_t usage_rate_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           int32_t option);

} // namespace tovel::battle::logic
