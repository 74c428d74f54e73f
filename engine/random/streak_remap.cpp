// The band table of the streak remap. Each band maps [a, b] onto [c, d] with the widths taken as
// the double differences b - a and d - c of the listed bounds (folded at compile time, which
// gives the same doubles as the run-time subtraction).
#include "engine/random/streak_remap.h"

namespace tovel {

namespace {

struct band_t {
    double a, b, c, d;
    double map(double p) const { return (p - a) / (b - a) * (d - c) + c; }
};

constexpr band_t low_outer{0.0, 0.15, 0.0, 0.175};
constexpr band_t high_outer{0.85, 1.0, 0.825, 1.001};
constexpr band_t low_middle{0.15, 0.3, 0.149, 0.325};
constexpr band_t high_middle{0.7, 0.85, 0.675, 0.851};
constexpr band_t low_inner{0.3, 0.45, 0.299, 0.475};
constexpr band_t high_inner{0.55, 0.7, 0.525, 0.701};

} // namespace

bool streak_remap(double& p, std::uint32_t streak)
{
    if (p <= 0.15) {
        p = low_outer.map(p);
        return streak >= 1;
    }
    if (p >= 0.85) {
        p = high_outer.map(p);
        return streak >= 1;
    }
    if (p <= 0.3) {
        p = low_middle.map(p);
        return streak >= 2;
    }
    if (p >= 0.7) {
        p = high_middle.map(p);
        return streak >= 2;
    }
    if (p <= 0.45) {
        p = low_inner.map(p);
        return false;
    }
    if (p >= 0.55) {
        p = high_inner.map(p);
        return false;
    }
    return streak >= 3;
}

} // namespace tovel
