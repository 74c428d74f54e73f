/*
 * Provides stateless helpers for rounding, interpolation, narrowing to int32_t, pair ordering and
 * seed mixing, with defined results for NaN and out-of-range input where they narrow. Only
 * next_seed_word carries state, in the four words its caller owns.
 */
#include "data/numeric.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace tovel::data {

float round_half_even(float x)
{
    return round_half_even_generic(x);
}

float next_float_up(float x)
{
    if (std::isnan(x) || x == std::numeric_limits<float>::infinity())
        return x;
    if (x == 0.0f)
        return std::numeric_limits<float>::denorm_min();
    uint32_t bits = std::bit_cast<uint32_t>(x);
    // Neighbouring floats have neighbouring bit patterns, so a positive value counts up and a
    // negative one shrinks in magnitude. The largest finite float becomes infinity.
    bits += x > 0.0f ? 1 : uint32_t(-1);
    return std::bit_cast<float>(bits);
}

double lerp_clamped(double x, double x0, double x1, double y0, double y1)
{
    // Equal x bounds select y1 instead of dividing by zero. The y range may descend: x = 15
    // between 10 and 20, from 100 to 0, gives 50.
    double t = x0 == x1 ? 1.0 : (x - x0) / (x1 - x0);
    double y = y0 == y1 ? y0 : y0 + (y1 - y0) * t;
    double lo = std::min(y0, y1), hi = std::max(y0, y1);
    // NaN passes through unclamped rather than being pinned to an edge.
    if (y < lo)
        return lo;
    if (y > hi)
        return hi;
    return y;
}

void doubles_to_ints(const double* first, const double* last, int32_t* out)
{
    for (; first != last; ++first, ++out) {
        // Out-of-range values (the stored defaults include the largest finite double) would be
        // undefined behaviour; they saturate instead.
        double d = *first;
        if (std::isnan(d))
            *out = 0;
        else if (d >= 2147483648.0)
            *out = std::numeric_limits<int32_t>::max();
        else if (d <= -2147483649.0)
            *out = std::numeric_limits<int32_t>::min();
        else
            *out = int32_t(d);
    }
}

bool pair_less(const int32_t a[2], const int32_t b[2])
{
    return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
}

uint32_t next_seed_word(uint32_t s[4])
{
    s[0] = std::rotl(uint32_t(s[0] - 1), 1);
    s[1] = s[1] + 1;
    s[2] = s[2] - 1;
    s[3] = std::rotr(uint32_t(s[3] + 1), 1);
    // A word that became zero is refilled from the others, or from a constant if their XOR is zero
    // too, so none is zero on return.
    if (s[0] == 0)
        s[0] = (s[3] ^ s[2] ^ s[1]) ? (s[3] ^ s[2] ^ s[1]) : 123456789u;
    if (s[1] == 0)
        s[1] = (s[2] ^ s[3] ^ s[0]) ? (s[2] ^ s[3] ^ s[0]) : 362436069u;
    if (s[2] == 0)
        s[2] = (s[3] ^ s[1] ^ s[0]) ? (s[3] ^ s[1] ^ s[0]) : 521288629u;
    if (s[3] == 0)
        s[3] = (s[2] ^ s[1] ^ s[0]) ? (s[2] ^ s[1] ^ s[0]) : 88675123u;
    return s[0];
}

int32_t saturate_to_int32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

} // namespace tovel::data
