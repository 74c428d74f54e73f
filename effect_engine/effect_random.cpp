// Effect random draws.
#include "effect_engine/effect_random.h"

#include <cmath>
#include <cfloat>

const float_range_t g_effectUnitRange{0.0f, 1.0f};
const float_range_t g_effectTurnRange{0.0f, 0.99999994f};

namespace {

// The draws are double-precision; the 32-bit build computes them on the x87 unit, whose
// precision control is put to 53 bits for the draw and back afterwards.
class DoublePrecisionScope {
public:
    DoublePrecisionScope()
    {
#if defined(__i386__)
        unsigned int current = 0;
        restore_ = _controlfp_s(&current, 0, 0) == 0;
        saved_ = current & _MCW_PC;
        unsigned int ignored = 0;
        _controlfp_s(&ignored, _PC_53, _MCW_PC);
#endif
    }
    ~DoublePrecisionScope()
    {
#if defined(__i386__)
        if (restore_) {
            unsigned int ignored = 0;
            _controlfp_s(&ignored, saved_, _MCW_PC);
        }
#endif
    }
    DoublePrecisionScope(const DoublePrecisionScope&) = delete;
    DoublePrecisionScope& operator=(const DoublePrecisionScope&) = delete;

private:
#if defined(__i386__)
    bool restore_ = false;
    unsigned int saved_ = 0;
#endif
};

const UniformRealDouble kUnitDouble{0.0, 1.0};

} // namespace

double uniform_real_double(const UniformRealDouble& range)
{
    const std::uint32_t o1 = xorshift128_next();
    const std::uint32_t o2 = xorshift128_next();
    const double r = (static_cast<double>(o1) * 1.0 + static_cast<double>(o2) * 4294967296.0) / 18446744073709551616.0;
    return range.min + (range.max - range.min) * r;
}

double Random01()
{
    DoublePrecisionScope precision;
    return uniform_real_double(kUnitDouble);
}

double RandomRange(double a, double b)
{
    DoublePrecisionScope precision;
    if (a == b)
        return a;
    return a < b ? uniform_real_double({a, b}) : uniform_real_double({b, a});
}

float* RandomDirection(float out[3])
{
    const float elevation = rand_range_float(g_effectTurnRange) * 6.2831855f;
    const float azimuth = rand_range_float(g_effectTurnRange) * 6.2831855f;
    // Each sine and cosine in double precision, rounded to float; the products in float.
    const float ce = static_cast<float>(std::cos(static_cast<double>(elevation)));
    out[0] = static_cast<float>(std::cos(static_cast<double>(azimuth))) * ce;
    out[1] = static_cast<float>(std::sin(static_cast<double>(elevation)));
    out[2] = static_cast<float>(std::sin(static_cast<double>(azimuth))) * ce;
    return out;
}
