// The float sine and cosine (see float_trig.h).
#include "effect_engine/float_trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Angles the polynomial takes: beyond, and for tiny ones, the runtime answers.
constexpr double kLargest = 64.0;
constexpr double kSmallest = 0.0009765625;  // 2^-10

// pi / 2 in two parts (the first exact in 33 bits), and 2 / pi.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Sine and cosine on [-pi/4, pi/4] (fdlibm's minimax kernels).
double sin_kernel(double x)
{
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    return x + x * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
}

double cos_kernel(double x)
{
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    return 1.0 - 0.5 * z + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
}

// The float a double rounds to, unless the double lies within 2^12 of its own last places (about
// 2^-40 of its size) of a point halfway between two floats, or is below 2^-12: then false, and
// the caller asks the runtime, whose own double may round the other way there.
bool safe_round(double y, float& out)
{
    if (std::fabs(y) < 0.000244140625)
        return false;
    std::uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    // The 29 places a float drops; halfway is 2^28.
    const std::uint64_t dropped = bits & ((std::uint64_t(1) << 29) - 1);
    if (dropped - ((std::uint64_t(1) << 28) - (std::uint64_t(1) << 12)) < (std::uint64_t(1) << 13))
        return false;
    out = static_cast<float>(y);
    return true;
}

// The quadrant n and the remainder r of a moderate angle: a = n pi/2 + r, |r| <= pi/4 (about).
void reduce(double a, int& n, double& r)
{
    // The nearest quadrant by truncation of the shifted quotient (the runtime's nearbyint saves
    // and restores the floating-point state under mingw).
    n = static_cast<int>(a * kTwoOverPi + (a < 0.0 ? -0.5 : 0.5));
    const double k = n;
    r = (a - k * kHalfPiHigh) - k * kHalfPiLow;
}

bool moderate(float angle)
{
    const double a = std::fabs(static_cast<double>(angle));
    return a >= kSmallest && a <= kLargest;
}

double sine_of(int n, double r)
{
    switch (n & 3) {
    case 0: return sin_kernel(r);
    case 1: return cos_kernel(r);
    case 2: return -sin_kernel(r);
    default: return -cos_kernel(r);
    }
}

float runtime_sin(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }
float runtime_cos(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }

// The sine of the angle a quarter turn on `quarters` times (1: the cosine), or the runtime's.
float of_float(float angle, int quarters, float (*runtime)(float))
{
    if (moderate(angle)) {
        int n;
        double r;
        reduce(angle, n, r);
        float out;
        if (safe_round(sine_of(n + quarters, r), out))
            return out;
    }
    return runtime(angle);
}

} // namespace

float SinOfFloat(float angle) { return of_float(angle, 0, runtime_sin); }
float CosOfFloat(float angle) { return of_float(angle, 1, runtime_cos); }
