// Battle object names in battle messages, and the living units of a battle.
#pragma once

#include <memory>
#include <vector>

#include "battle/logic/unit_walks.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"

namespace tovel::battle::unit {

// Fills the unit tag with the unit's name, coloured by its side ("[80ffff]" friendly,
// "[ff8000]" hostile, "[]" neither).
data::battle_message_t& tagged_name(data::battle_message_t& message, const unit_t& unit);
// Fills the tag an object's kind uses: an item's name for items lying on the floor; for other
// objects, by the kind of their record, the item tag, the trap tag or the unit tag.
data::battle_message_t& object_display_name(data::battle_message_t& message, const object_t& object);

// Appends every unit of the map that exists and has at least 1 HP; only the outermost walk
// erases the entries of units that are gone.
void collect_living_units(logic::unit_map_t<unit_t>& units, int32_t& depth, std::vector<std::shared_ptr<unit_t>>& out);

} // namespace tovel::battle::unit
