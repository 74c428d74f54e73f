// The program's randomness: the one program-wide xorshift128 state that floors, effects, actors
// and scripts draw from, its bit-exact draws, and fresh seeds from a shared Mersenne Twister.
// The same seed must give the same floors and effects on every build, so every draw here fixes
// how many engine steps it takes.
//
// Threads: xorshift128_state belongs to the game thread (no lock); MakeRandomSeed may be called
// from any thread.
#pragma once

#include <cstdint>

struct xorshift128_t {
    std::uint32_t x, y, z, w;
};
static_assert(sizeof(xorshift128_t) == 16);

// Seeded at start-up; a floor request may overwrite it with a stored 16-byte state.
extern xorshift128_t xorshift128_state;

// One step: t = x ^ (x << 11); x = y; y = z; z = w; w = w ^ (w >> 19) ^ t ^ (t >> 8); the new w.
std::uint32_t xorshift128_next();
// The same step and draws on a caller's own state (local copies of a seed).
std::uint32_t xorshift128_next(xorshift128_t& state);
std::uint32_t xorshift128_below(xorshift128_t& state, std::uint32_t n);
// An int in [min, max] from a caller's state, by the same rule as rand_range_int.
std::int32_t xorshift128_range_int(xorshift128_t& state, std::int32_t min, std::int32_t max);

// One full 32-bit output (one step).
std::uint32_t xorshift128_bits32();
// A value in [0, n) by rejection, n >= 1; n == 1 takes no step.
std::uint32_t xorshift128_below(std::uint32_t n);

struct random_seed_t {
    std::uint32_t w0, w1, w2, w3;
};

// Fills seed with four words from the shared source, none of them 0 in practice; returns seed.
random_seed_t& MakeRandomSeed(random_seed_t& seed);
// Fills xorshift128_state from MakeRandomSeed (done once while the globals are initialised).
void SeedProgramRandomState();

struct int_range_t {
    std::int32_t min, max;
};
// An int in [min, max], both included, from xorshift128_state; min == max takes no step, the
// full int range takes one raw output.
std::int32_t rand_range_int(const int_range_t& range);
inline std::int32_t rand_range_int(std::int32_t min, std::int32_t max)
{
    return rand_range_int(int_range_t{min, max});
}

struct float_range_t {
    float min, max;
};
// A float in [min, max] (both ends can come out) from one step of xorshift128_state: the output
// over 2^32, rounded to float, scales the range. min > max gives a value in [max, min].
float rand_range_float(const float_range_t& range);
inline float rand_range_float(float min, float max)
{
    return rand_range_float(float_range_t{min, max});
}
