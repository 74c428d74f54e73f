// Rebuilding battle objects from a saved battle: the unit kind comes from the saved type word
// (the player, a companion, else an enemy), the lower object kind from the unit record's kind
// (an item, a trap, else a plain object). Restored objects get fresh serials from the battle's
// creation counter; links between them are completed afterwards by relink.
//
// Saves are user-writable: a saved object that is not an object of the value encoding, names no
// unit record or places the unit outside any floor is refused with one log line, before
// anything is made or any game data is touched.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

class packed_value_t;

namespace tovel::battle::unit {

// Null when the saved unit is refused (the counter is left as it was).
std::shared_ptr<unit_t> restore_unit(system_t* owner, uint32_t& counter, const info::unitinf_t* record,
                                     const packed_value_t& saved);
std::shared_ptr<lower_t> restore_lower(system_t* owner, uint32_t& counter, const info::unitinf_t* record,
                                       const packed_value_t& saved);

} // namespace tovel::battle::unit
