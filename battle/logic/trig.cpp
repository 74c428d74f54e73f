#include "battle/logic/trig.h"

#include <cmath>

namespace tovel::battle::logic {
namespace {

constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr double quarter_pi = 0.7853981633974483;

// atan(k / 8), k = 0..8.
constexpr double atan_eighths[9] = {
    0.0,
    0.12435499454676144,
    0.24497866312686414,
    0.35877067027057225,
    0.4636476090008061,
    0.5585993153435624,
    0.6435011087932844,
    0.7188299996216245,
    0.7853981633974483,
};

// atan of u in [0, 1]: shift to the nearest eighth, so the series runs on |d| <= 1/16.
double atan_unit(double u)
{
    int k = int(u * 8.0 + 0.5);
    double c = k / 8.0;
    double d = (u - c) / (1.0 + u * c);
    double d2 = d * d;
    double s = 1.0 / 17.0;
    for (int n = 15; n >= 1; n -= 2)
        s = 1.0 / n - d2 * s;
    return atan_eighths[k] + d * s;
}

double atan_positive(double t)
{
    return t > 1.0 ? half_pi - atan_unit(1.0 / t) : atan_unit(t);
}

// sin and cos on [-pi/4, pi/4] by their Taylor series (the next term is below 1e-19).
double sin_core(double r)
{
    double r2 = r * r, s = 0.0;
    // Nested form: s = 1/3! - r^2/5! + r^4/7! - ...
    for (int n = 17; n >= 3; n -= 2)
        s = (1.0 - s * r2) / ((n - 1) * n);
    return r - r * r2 * s;
}

double cos_core(double r)
{
    double r2 = r * r, s = 0.0;
    for (int n = 18; n >= 2; n -= 2)
        s = (1.0 - s * r2) / ((n - 1) * n);
    return 1.0 - r2 * s;
}

// Quadrant and remainder of x over pi/2 (pi/2 in three parts, each product exact for the
// quadrant counts that matter).
double reduce(double x, long long& quadrant)
{
    constexpr double p1 = 1.57079632673412561417e+00;
    constexpr double p2 = 6.07710050630396597660e-11;
    constexpr double p3 = 2.02226624879595063154e-21;
    double n = std::floor(x * (2.0 / pi) + 0.5);
    quadrant = (long long)n;
    return ((x - n * p1) - n * p2) - n * p3;
}

} // namespace

double exact_atan2(double y, double x)
{
    if (std::isnan(x) || std::isnan(y))
        return std::nan("");
    if (y == 0.0)
        return (x > 0.0 || (x == 0.0 && !std::signbit(x))) ? y : std::copysign(pi, y);
    if (x == 0.0)
        return std::copysign(half_pi, y);
    if (std::isinf(x)) {
        if (std::isinf(y))
            return std::copysign(x > 0 ? quarter_pi : 3.0 * quarter_pi, y);
        return std::copysign(x > 0 ? 0.0 : pi, y);
    }
    if (std::isinf(y))
        return std::copysign(half_pi, y);
    double a = atan_positive(std::fabs(y) / std::fabs(x));
    if (x < 0.0)
        a = pi - a;
    return std::copysign(a, y);
}

// sin(x + shift quarter turns): cos is sin one quarter turn on.
static double sin_quarters(double x, int shift)
{
    if (!std::isfinite(x))
        return std::nan("");
    long long q;
    double r = reduce(x, q);
    switch ((q + shift) & 3) {
    case 0: return sin_core(r);
    case 1: return cos_core(r);
    case 2: return -sin_core(r);
    default: return -cos_core(r);
    }
}

double exact_sin(double x)
{
    return sin_quarters(x, 0);
}

double exact_cos(double x)
{
    return sin_quarters(x, 1);
}

} // namespace tovel::battle::logic
