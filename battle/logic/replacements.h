// Replacements of a hit unit: effects only record in the hit unit's snapshot that it turns into
// another unit, divides into several or bursts into a group; after the effects ran on a target
// the pipeline carries the requests out here, in that order. Each operation places the new
// units (searching outward from the hit unit's corner, the hit unit's own cells counting as
// free), enters them as further targets of the order, marks the hit unit as taken off without a
// death (doa INT_MIN) and queues the presentation: HP and condition displays, the fading of the
// old actor, a log line, and for large units a shake and a sound cue. When no unit could be
// made nothing is queued and the hit unit stays.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct unit_snapshot_t;

// HP of each part of a division: half of max(hp, 1), rounded up, at least 1.
double division_part_hp(double hp);
// HP of a burst unit with the factor (below 1.0): max(maximum x factor, 1), the maximum itself
// when that reaches 99999.
double burst_unit_hp(double maximum, double factor);
// The shake strength of a unit of size s > 1: 0.5 for size 2, 1.0 from size 3.
double replacement_shake(int32_t size);
// The volume of a burst's sound cue by the hit unit's size: 0.75, 0.875, then 1.0.
float burst_cue_volume(int32_t size);

// A new unit of the record at the cell, facing, level and side bits (strong, mutant) taken from
// the unit it replaces; null when none could be made. Its actor comes in behind what the view
// plays now and stays faded out while the operation's spawn counter lives, then fades in.
std::shared_ptr<unit::unit_t> spawn_at(system_t& battle, const info::unitinf_t& e, stratum::grid_point_t at,
                                       const unit::unit_t& hit, const std::shared_ptr<int32_t>& counter);
// Shows the made unit's HP at its origin.
void show_hp(act::action_t& order, unit::unit_t& made);

void transform_hit_unit(act::action_t& order, act::unit_t& entry, unit_snapshot_t& target);
void divide_hit_unit(act::action_t& order, act::unit_t& entry, unit_snapshot_t& target);
void burst_hit_unit(act::action_t& order, act::unit_t& entry, unit_snapshot_t& target);

} // namespace tovel::battle::logic
