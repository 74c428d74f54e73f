// Time idioms and request helpers of effect classes.
#include "effect_engine/time_idioms.h"

#include "effect_engine/effect_math.h"

#include <cmath>

// Decides when the timed stages of an effect fire, and turns loosely valued numbers into bounded
// counts and usable directions. No state is kept between calls: EveryCountOutside truncates two
// clock quotients through TruncatedCount and returns their difference, and NormalizeOrUp passes
// its fixed axis to NormalizeOrAxis.
bool OnceAt(double time, double elapsed, double dt)
{
    return time <= elapsed && time > elapsed - dt;
}

std::uint64_t TruncatedCount(double quotient)
{
    if (!(quotient >= 0) || !std::isfinite(quotient))
        return 0;
    if (quotient >= 9223372036854775808.0)
        return 9223372036854775808ull;
    return static_cast<std::uint64_t>(quotient);
}

std::uint64_t EveryCountOutside(double period, double elapsed, double dt)
{
    if (!(period > 0))
        return 0;
    // Period 0.5, elapsed 1.6 and dt 1.2 give trunc(3.2) - trunc(0.8) = 3.
    const std::uint64_t now = TruncatedCount(elapsed / period);
    const std::uint64_t before = TruncatedCount((elapsed - dt) / period);
    return now > before ? now - before : 0;
}

int RequestCount(float value, int fallback, int cap)
{
    if (!std::isfinite(value))
        return fallback;
    if (value <= 0)
        return 0;
    if (value >= static_cast<float>(cap))
        return cap;
    return static_cast<int>(value);
}

float* NormalizeOrAxis(float out[3], const float v[3], const float fallback[3])
{
    // The result is complete before out is written, which lets out share storage with v.
    const effect_math::Vec3 n =
        effect_math::NormalizeOr({v[0], v[1], v[2]}, {fallback[0], fallback[1], fallback[2]});
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    return out;
}

float* NormalizeOrUp(float out[3], const float v[3])
{
    static const float up[3] = {0, 1, 0};
    return NormalizeOrAxis(out, v, up);
}
