// The presentation's own random source: one 32-bit xorshift word (shifts 13, 17, 5) that the
// projectile throws and the spread of the presentation's effects draw from. It is kept apart from
// the rules' generators, so what the screen shows never changes what the rules decide. It is
// seeded once, on the first draw, from the program's random seed source; a seed of 0 becomes a
// fixed non-zero word, because the generator would stay at 0 for ever.
//
// Game thread only.
#pragma once

#include <cstdint>

namespace tovel::battle::act {

// The shared state word (seeded on first use).
std::uint32_t& presentation_random_state();
// Seeds the state (tests and the battle simulator make the draws repeatable).
void seed_presentation_random(std::uint32_t seed);
// Forgets the state: the next draw seeds it again from the seed source.
void reset_presentation_random();

// One step of a state word: the new word's upper 31 bits.
std::uint32_t presentation_random_step(std::uint32_t& state);

// low + (high - low) x (x / 2^31) for one step's x, in single precision.
float rand_range_single(float low, float high, std::uint32_t& state);
float rand_range_single(float low, float high);
// Two steps a and b give u = (a + b x 2^31) / 2^62 and low + (high - low) x u; the bounds are
// swapped when high < low, and equal bounds take no step.
double rand_range_double(double low, double high);

// A single-precision base raised to a double exponent through the double power function.
float pow_float(float base, double exponent);

} // namespace tovel::battle::act
