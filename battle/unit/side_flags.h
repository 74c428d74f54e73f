// The side bits of a unit's `type` word, shared by the unit and by the plain copies of that word
// that orders carry to the view. The low byte is the friendly side (bit 0 the player, bit 1 a
// companion), the second byte the hostile side.
#pragma once

#include <cstdint>

namespace tovel::battle::unit {

// Whether a type word (or a copy of its friendly byte) belongs to the player.
constexpr bool is_player_type(uint32_t type) { return (type & 0x01) != 0; }

} // namespace tovel::battle::unit
