// The battle's seeds: the master xorshift128 state of a battle, derived from the persistent
// integers of the game state when the battle is made, and the battle's own 64-bit generators,
// each the default generator with its high word taken from the master state and a fixed number
// of outputs discarded. Saves carry these states, so every step here is fixed.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/logic/random.h"
#include "foundation/platform/random.h"

namespace tovel::battle {

// Advances an xorshift128 state by count steps.
void xorshift128_advance(xorshift128_t& state, uint64_t count);

// The master state from persistent integers 6 to 11 (missing ones read as 0).
xorshift128_t battle_seed_from(const std::vector<int32_t>& persistent);

// The battle's generators, named by their snapshot keys.
struct battle_generators_t {
    Xorshift::xorshift_t<64> rlocate; // units placed on the floor
    Xorshift::xorshift_t<64> rtrap;   // traps; the battle's default generator
    Xorshift::xorshift_t<64> reloc;
    Xorshift::xorshift_t<64> ritem;
    Xorshift::xorshift_t<64> racqs[4];
    Xorshift::xorshift_t<64> rbomb;
};

battle_generators_t battle_generators_from(const xorshift128_t& seed);

// The seeds of a unit spawned at a cell: the master words rotated by the cell.
void spawn_seeds(const xorshift128_t& seed, int32_t x, int32_t y, uint32_t out[4]);

// 32-bit rotation to the left.
inline uint32_t rol32(uint32_t x, uint32_t s)
{
    s &= 31;
    return s ? (x << s) | (x >> (32 - s)) : x;
}

} // namespace tovel::battle
