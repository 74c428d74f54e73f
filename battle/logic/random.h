// Random engines and distributions of the battle rules.
//
// The rules draw from three kinds of xorshift engine: xorshift32_t (31-bit outputs, kept in the
// saved dungeon record and other game-state records), tovel::Xorshift::xorshift_t<64> (32-bit
// outputs, kept by unit controllers and units) and the program-wide xorshift128 state. Engine
// states are saved with the game, so every distribution here is fixed bit for bit: how many
// outputs a draw takes, how they are combined and when a draw is rejected. Callers always pass
// the engine; nothing here picks one itself or locks.
#pragma once

#include <cstdint>
#include <vector>

namespace tovel::Xorshift {

template <int Bits>
struct xorshift_t;

// 64-bit xorshift (shifts 13, 7, 17); one output is the low 32 bits of the new state.
// A default-made engine starts from default_state; holders that have no engine to offer keep the
// zero state, a fixed point that yields 0 forever.
template <>
struct xorshift_t<64> {
    static constexpr int output_bits = 32;
    static constexpr uint64_t default_state = 0x0139408DCBBF7A44ull;
    uint32_t lo = uint32_t(default_state); // low half of the state, stored first
    uint32_t hi = uint32_t(default_state >> 32);

    xorshift_t() = default;
    explicit xorshift_t(uint64_t s) { set_state(s); }

    uint64_t state() const { return (uint64_t(hi) << 32) | lo; }
    void set_state(uint64_t s)
    {
        lo = uint32_t(s);
        hi = uint32_t(s >> 32);
    }
    uint32_t operator()()
    {
        uint64_t s = state();
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        set_state(s);
        return lo;
    }
    // Advances the state by count steps (jumps ahead: a count of 2^32 + 1 costs no more than a
    // few thousand word operations). 0 changes nothing.
    xorshift_t& discard(uint64_t count);

    friend bool operator==(const xorshift_t&, const xorshift_t&) = default;
};

} // namespace tovel::Xorshift

namespace tovel {

// 32-bit xorshift (shifts 13, 17, 5); one output is the new state shifted right by one.
struct xorshift32_t {
    static constexpr int output_bits = 31;
    uint32_t s = 0;

    uint32_t operator()()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s >> 1;
    }
};

// Advances a 32-bit engine by count steps (jumps ahead like the 64-bit engine); 0 changes nothing.
xorshift32_t& xorshift32_discard(xorshift32_t& engine, uint64_t count);

// A counter that restarts from 0 whenever the sign of what is added differs from its own, then
// adds delta: 5 and -3 give -3, -5 and -3 give -8. The sum saturates at the int32 limits.
int32_t signed_accumulate(int32_t& counter, int32_t delta);

} // namespace tovel

namespace tovel::battle::logic {

using xorshift64_t = Xorshift::xorshift_t<64>;

// One entry of a weighted choice.
struct weighted_entry_t {
    double weight;
    int value;
};

// Weighted entries with their sum; the owner keeps total equal to sum_weights of the entries.
struct weighted_list_t {
    std::vector<weighted_entry_t> entries;
    double total = 0.0;
};

// A record of three 32-bit words, shuffled whole.
struct word_triple_t {
    uint32_t w[3];
};

// Canonical doubles in [0, 1]: two outputs, the first in the low digits. Exactly 1.0 is possible.
double xorshift32_canonical(xorshift32_t& engine);
double xorshift64_canonical(xorshift64_t& engine);

// True with probability p: p >= 1 is true and p <= 0 (or NaN) false without a step.
bool bernoulli_xorshift32(xorshift32_t& engine, double p);
bool bernoulli_xorshift64(xorshift64_t& engine, double p);

// Uniform in [min, max]; the full int range takes one full 32-bit draw.
int uniform_int_xorshift32(xorshift32_t& engine, int min, int max);
int uniform_int_xorshift64(xorshift64_t& engine, int min, int max);

// Uniform in [0, n), n >= 1; n == 1 makes no step.
uint32_t xorshift32_below(xorshift32_t& engine, uint32_t n);
uint32_t xorshift64_below(xorshift64_t& engine, uint32_t n);

// Start plus every weight of [first, last), added in order.
double sum_weights(const weighted_entry_t* first, const weighted_entry_t* last, double start);

// Weighted choices; each returns the chosen entry's value. The entries must not be empty.
const int& weighted_pick_xorshift32(xorshift32_t& engine, const weighted_list_t& list);
const int& weighted_pick_xorshift32_total(xorshift32_t& engine,
                                          const std::vector<weighted_entry_t>& entries, double total);
const int& weighted_pick_xorshift32_sum(xorshift32_t& engine,
                                        const std::vector<weighted_entry_t>& entries);
const int& weighted_pick_xorshift64(xorshift64_t& engine, const weighted_list_t& list);
const int& weighted_pick_xorshift64_total(xorshift64_t& engine,
                                          const std::vector<weighted_entry_t>& entries, double total);

// In-place permutations: for i = 1 .. count - 1, exchange i with a draw below i + 1.
void shuffle_xorshift32(xorshift32_t& engine, std::vector<weighted_entry_t>& entries);
void shuffle_triples_xorshift32(xorshift32_t& engine, std::vector<word_triple_t>& records);
void shuffle_ints_xorshift64(xorshift64_t& engine, std::vector<int>& values);
// The rules' shuffle of ints on the 32-bit engine (one element draws nothing).
void shuffle_ints(std::vector<int>& values, xorshift32_t& engine);

// Uniform in [low, high] of 64-bit values: the full range takes two outputs (high word first);
// otherwise 32 bits an output, one output up to n = 2^32 and two above, rejected as the 32-bit
// draws are. low == high takes no output.
struct int64_range_t {
    int64_t low = 0;
    int64_t high = 0;
};
int64_t uniform_int64(const int64_range_t& range, xorshift64_t& engine);

// high when value > high, else low when value < low, else value: the upper bound is tested
// first, so with low > high a value above high gives high.
inline float clamp_float(float value, float low, float high)
{
    if (value > high)
        return high;
    if (low > value)
        return low;
    return value;
}

// Nearest integer value, ties to even (2.5 gives 2, -1.5 gives -2).
double round_half_even_double(double x);

} // namespace tovel::battle::logic
