// Walks over the battle's units that read the units themselves: the kind-134 binding, the
// conditions the units carry. Each follows the walk protocol of unit_walks.h (only the outermost
// walk erases expired entries). A live unit has at least 1 HP. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/unit_walks.h"

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

using battle_unit_map_t = unit_map_t<unit::unit_t>;

// A live unit with its kind-134 flag or a passive of kind 134.
bool any_live_kind134_unit(battle_unit_map_t& units, int32_t& depth);
void collect_live_kind134_units(battle_unit_map_t& units, int32_t& depth,
                                std::vector<std::shared_ptr<unit::unit_t>>& out);
// Over the kind-134 units: any is set when there is one; matched (and the result) when one is
// bound to the skill.
bool kind134_bound_to_skill(battle_unit_map_t& units, int32_t& depth, bool& any, int32_t skill_id, bool& matched);
// Whether some unit carries the condition id (or one of two ids; the default when none does).
bool any_unit_in_condition(battle_unit_map_t& units, int32_t& depth, int32_t id);
bool any_unit_in_condition(battle_unit_map_t& units, int32_t& depth, int32_t id, int32_t other, bool otherwise);

} // namespace tovel::battle::logic
