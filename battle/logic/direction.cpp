/*
 * Turns integer or float vectors into the eight directions by taking the vector's angle, wrapping
 * it into one turn and rounding it to the nearest eighth.
 */
#include "battle/logic/direction.h"

#include <cmath>

#include "battle/logic/trig.h"
#include "data/numeric.h"

namespace tovel::battle::logic {

namespace {
constexpr float two_pi = 6.2831855f;
constexpr float quarter_turn = 1.5707964f;
} // namespace

float fmod_positive(float x, float p)
{
    if (std::isnan(x) || std::isnan(p) || std::isinf(p))
        return NAN;
    if (p <= 0.0f)
        return 0.0f;
    if (std::isinf(x))
        return x < 0.0f ? 0.0f : p;
    // With x = -4 and p = 4 this adds two periods, giving 4, which the fmod below brings to 0.
    if (x < 0.0f)
        x += (std::floor(-x / p) + 1.0f) * p;
    return std::fmod(x, p);
}

int angle_to_dir8(float angle)
{
    if (std::isnan(angle))
        return -1;
    float a = fmod_positive(angle, two_pi) * 8.0f / two_pi;
    // An angle of 6.0 gives about 7.64 and rounds to 8, which the modulo wraps to 0.
    int d = int(data::round_half_even(a)) % 8;
    return d < 0 ? d + 8 : d;
}

float vector_angle(float x, float y)
{
    if (x == 0.0f && y == 0.0f)
        return NAN;
    return float(exact_atan2(y, x)) + quarter_turn;
}

int dir8_from_vector(float x, float y)
{
    return angle_to_dir8(vector_angle(x, y));
}

int dir8_from_int_vector(int x, int y)
{
    return dir8_from_vector(float(x), float(y));
}

} // namespace tovel::battle::logic
