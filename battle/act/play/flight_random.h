// The random draws of the flights (tossed units' durations and heights): one 32-bit xorshift state
// (13, 17, 5), seeded once per process from the program-wide random source; a zero seed becomes a
// fixed non-zero word.
//
// Game thread only.
#pragma once

#include <cstdint>

namespace tovel::battle::act {

// low + (high - low) x u with u from two 31-bit outputs (a + b x 2^31) / 2^62; the bounds are
// swapped when high < low, and equal bounds draw nothing.
double flight_rand_double(double low, double high);
// low + (high - low) x (one 31-bit output / 2^31), in single precision.
float flight_rand_single(float low, float high);
// Seeds the state (tests and the simulator).
void seed_flight_random(uint32_t seed);

} // namespace tovel::battle::act
