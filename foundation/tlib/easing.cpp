// The 32 easing curves, one small function each, dispatched through a table.
#include "foundation/tlib/easing.h"

#include <cmath>

namespace {

// Shapes a progress value by looking up a curve function by number and calling it. The functions
// are pure and share only pi and the small power helpers, so calls need no order and may come from
// several threads. Apart from jump and the exponential curves, they run from 0 at t = 0 to 1 at t
// = 1, up to rounding, though some leave that range in between.
constexpr double pi = 3.141592653589793;

double p2(double x) { return x * x; }
double p3(double x) { return x * x * x; }
double p4(double x) { return p2(x) * p2(x); }
double p5(double x) { return p4(x) * x; }

double linear(double t) { return t; }
double sine_out(double t) { return std::sin(t * pi / 2); }
double sine_in(double t) { return std::sin((t - 1) * pi / 2) + 1; }
double sine_both(double t) { return (std::sin((t - 0.5) * pi) + 1) * 0.5; }
double quad_in(double t) { return p2(t); }
double quad_out(double t) { return (2 - t) * t; }
double quad_both(double t)
{
    const double u = 2 * t;
    // The second half is a parabola that meets the first at 0.5: t = 0.75 gives u = 1.5 and -0.5 *
    // (0.5 * -1.5 - 1) = 0.875.
    return u < 1 ? 0.5 * p2(u) : -0.5 * ((u - 1) * (u - 3) - 1);
}
double cubic_in(double t) { return p3(t); }
double cubic_out(double t) { return p3(t - 1) + 1; }
double cubic_both(double t)
{
    const double u = 2 * t;
    return u < 1 ? 0.5 * p3(u) : 0.5 * (p3(u - 2) + 2);
}
double quart_in(double t) { return p4(t); }
// An even power of t - 1 is positive, so it is subtracted from 1; the odd powers in cubic_out and
// quint_out are negative and are added.
double quart_out(double t) { return 1 - p4(t - 1); }
double quart_both(double t)
{
    const double u = 2 * t;
    return u < 1 ? 0.5 * p4(u) : -0.5 * (p4(u - 2) - 2);
}
double quint_in(double t) { return p5(t); }
double quint_out(double t) { return p5(t - 1) + 1; }
double quint_both(double t)
{
    const double u = 2 * t;
    return u < 1 ? 0.5 * p5(u) : 0.5 * (p5(u - 2) + 2);
}
double expo_in(double t) { return (std::exp2(8 * t) - 1) / 255; }
// Approaches 1 without reaching it: t = 1 gives 1 - 1/256 = 0.99609375.
double expo_out(double t) { return 1 - std::exp2(-8 * t); }
double expo_both(double t)
{
    const double u = 2 * t;
    return u < 1 ? 0.5 * std::exp2(10 * (u - 1)) : 0.5 * (2 - std::exp2(-10 * (u - 1)));
}
// Needs t of at most 1, since the root of a negative number is NaN; sqrt_out likewise needs t of
// at least 0.
double sqrt_in(double t) { return 1 - std::sqrt(1 - t); }
double sqrt_out(double t) { return std::sqrt(t); }
double circ_out(double t) { return std::sqrt(1 - p2(t - 1)); }
// Dips below 0 before rising: t = 0.5 gives about -0.088.
double back_in(double t) { return p2(t) * (2.70158 * t - 1.70158); }
double back_out(double t)
{
    const double s = t - 1;
    return p2(s) * (2.70158 * s + 1.70158) + 1;
}
double back_both(double t)
{
    const double s = t - 1;
    return t < 0.5 ? 2 * p2(t) * (7 * t - 2.5) : 2 * p2(s) * (7 * s + 2.5) + 1;
}
double elastic_in(double t) { return p4(t) * std::sin(4.5 * pi * t); }
double elastic_out(double t) { return 1 - p4(t - 1) * std::cos(4.5 * pi * t); }
double elastic_both(double t)
{
    if (t < 0.45) return 8 * p4(t) * std::sin(9 * pi * t);
    if (t < 0.55) return 0.5 + 0.75 * std::sin(4 * pi * t);
    return 1 - 8 * p4(t - 1) * std::sin(9 * pi * t);
}
// The absolute value folds the sine's negative half-waves upward, so the curve touches 0 at t =
// 2/7, 4/7 and 6/7 and rebounds.
double bounce_in(double t) { return std::exp2(6 * (t - 1)) * std::fabs(std::sin(3.5 * pi * t)); }
double bounce_out(double t) { return 1 - std::exp2(-6 * t) * std::fabs(std::cos(3.5 * pi * t)); }
double bounce_both(double t)
{
    return t < 0.5 ? 8 * std::exp2(8 * (t - 1)) * std::fabs(std::sin(7 * pi * t))
                   : 1 - 8 * std::exp2(-8 * t) * std::fabs(std::sin(7 * pi * t));
}
double jump(double) { return 1; }

using curve_fn = double (*)(double);
// The position is the type number, so entries must not be reordered: 1 is sine_out but 4 is
// quad_in. The assertion below checks the count, not the order.
constexpr curve_fn curves[] = {
    linear,     sine_out,   sine_in,    sine_both,    quad_in,    quad_out,    quad_both,    cubic_in,
    cubic_out,  cubic_both, quart_in,   quart_out,    quart_both, quint_in,    quint_out,    quint_both,
    expo_in,    expo_out,   expo_both,  sqrt_in,      sqrt_out,   circ_out,    back_in,      back_out,
    back_both,  elastic_in, elastic_out, elastic_both, bounce_in, bounce_out,  bounce_both,  jump,
};
static_assert(sizeof(curves) / sizeof(curves[0]) == ease_curve_count, "one function per curve type");

} // namespace

double ease_curve(uint32_t type, double t)
{
    // The unsigned test guards the table index; type 32 returns t unchanged.
    return type < ease_curve_count ? curves[type](t) : t;
}
