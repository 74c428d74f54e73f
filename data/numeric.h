// Numeric helpers of the game data that other subsystems share: rounding ties to even, the next
// float up, clamped interpolation and seed stepping. All are pure and bit-exact, because their
// results end up in saved records and in draws that must repeat for a seed.
#pragma once

#include <cmath>
#include <cstdint>

namespace tovel::data {

// Rounds to the nearest integer value with ties to even, by the game's own rule: t = trunc(x +
// 0.5) (x - 0.5 below zero), moved one step back toward zero when x lies exactly halfway and t
// is odd. Shared by the float and the double form so both round the same way.
template <typename F>
F round_half_even_generic(F x)
{
    const F half = F(0.5);
    F t = std::trunc(x >= F(0) ? x + half : x - half);
    if (x - std::floor(x) == half && std::fmod(t, F(2)) != F(0))
        t += x >= F(0) ? F(-1) : F(1);
    return t;
}

float round_half_even(float x);

// The next representable float above x: NaN and +infinity stay, both zeros give the smallest
// positive denormal, -infinity gives the most negative finite float.
float next_float_up(float x);

// y0 + (y1 - y0) * t with t = (x - x0) / (x1 - x0) (1 when x0 == x1), clamped to [y0, y1].
double lerp_clamped(double x, double x0, double x1, double y0, double y1);

// A double as int32 the way counts and shown values take it: NaN is 0, values beyond the int32
// range clamp, the rest truncate toward zero.
int32_t saturate_to_int32(double v);

// Converts every double of [first, last) to int32 by truncation.
void doubles_to_ints(const double* first, const double* last, int32_t* out);

// Lexicographic less-than of two int32 pairs.
bool pair_less(const int32_t a[2], const int32_t b[2]);

// One deterministic step over a four-word seed state that fills seed records field by field;
// a word that becomes 0 is replaced (the published xorshift128 seeds as last resort). Returns
// the new first word.
uint32_t next_seed_word(uint32_t state[4]);


} // namespace tovel::data
