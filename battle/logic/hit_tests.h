// The hit tests behind is_hit of the effect classes that can miss: the attack test (evasion by
// reaction and by chance, the row's miss percentage) and the status test shared by curse,
// appraisal and unequip rows (pre-checks on the target and the party bag, then one chance
// roll). Each test answers 1 (not hit) or 0 (hit). Pre-checks decide without storing; past them
// the answer is kept in the effect object's miss memo under the target unit's serial, so one
// effect object draws at most once per target in an action. The rolls draw from the dungeon run
// record's streams, which they mark changed first. Game thread only.
#pragma once

#include <cstdint>

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

// True with probability p on the attack hit stream of the target's side (side 0 the first of
// the pair); p <= 0 is false and draws nothing.
bool attack_hit_roll(double p, int32_t side);

// The attack test of the effect object (its record, context and reflection test).
int32_t attack_miss_test(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target);
// The roll of the status-like rows: NaN always takes, without drawing.
int32_t status_roll(double chance);
int32_t curse_miss_test(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target);
int32_t appraise_miss_test(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target);
int32_t unequip_miss_test(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target);

} // namespace tovel::battle::logic
