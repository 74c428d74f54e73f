// Easings and tween invokers.
#include "effect_engine/tween.h"

#include "foundation/platform/random.h"

#include <algorithm>
#include <cmath>

namespace {

// The single-precision multiples of pi, as doubles.
constexpr double kHalfPi = 1.5707963705062866;
// Each constant is slightly off the true multiple of pi, so a sine that should land on zero misses
// it by a hair: EaseSinHalf(1) is about -8.7e-8, not 0.
constexpr double kPi = 3.1415927410125732;
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kFourPi = 12.566370964050293;

// A slot without an easing behaves as a linear one. The result is not clamped.
float ease_of(const TweenSlot& slot, double t)
{
    // Gives the same value as the call below; the comparison only spares an indirect call.
    if (slot.ease == EaseLinear)
        return EaseLinear(t);
    return slot.ease ? slot.ease(t) : static_cast<float>(t);
}

// Needs a nonzero duration. Time past the duration gives more than 1, and the lerps then run on
// beyond p1: from 0 towards 10, 3 s of 2 s gives 15.
double normalised(double elapsed, double duration) { return elapsed / duration; }

// n may be at most 4, the size of a slot's parameter block.
bool lerp_n(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot, int n)
{
    // Eased once for all components. Easing inside the loop would make EaseFlicker draw anew for
    // each one and split the vector.
    const float f = ease_of(slot, normalised(elapsed, duration));
    for (int i = 0; i < n; ++i)
        out[i] = start[i] + (slot.p1[i] - start[i]) * f;
    return true;
}

// The easing gets raw elapsed time, not a 0 to 1 fraction: with EaseSquare, p1 = 3 and 2 s
// elapsed, the offset is 12.
bool velocity_n(float* out, const float* start, double elapsed, const TweenSlot& slot, int n)
{
    const float f = ease_of(slot, elapsed);
    for (int i = 0; i < n; ++i)
        out[i] = start[i] + slot.p1[i] * f;
    return true;
}

float abs_sin(double x) { return static_cast<float>(std::fabs(std::sin(x))); }

} // namespace

// Leaves out untouched. Its address also marks an empty slot, which is what active() compares
// against.
bool TweenNone(float*, const float*, double, double, const TweenSlot&) { return true; }

float EaseSinQuarter(double t) { return static_cast<float>(std::sin(t * kHalfPi)); }
float EaseSinHalf(double t) { return static_cast<float>(std::sin(t * kPi)); }
// Differs from EaseSinHalf mainly beyond t = 1, where it bounces up again instead of going
// negative.
float EaseAbsSinHalf(double t) { return abs_sin(t * kPi); }
float EaseAbsSin2(double t) { return abs_sin(t * kTwoPi); }
float EaseAbsSin4(double t) { return abs_sin(t * kFourPi); }
float EaseSqrt(double t) { return static_cast<float>(std::sqrt(t)); }
// Nested square roots give t to the power 1/4, and one more root halves the exponent each time.
// Negative t yields NaN in this whole family.
float EaseRoot4(double t) { return static_cast<float>(std::sqrt(std::sqrt(t))); }
float EaseRoot8(double t) { return static_cast<float>(std::sqrt(std::sqrt(std::sqrt(t)))); }
float EaseRoot16(double t) { return static_cast<float>(std::sqrt(std::sqrt(std::sqrt(std::sqrt(t))))); }
float EaseSquare(double t) { return static_cast<float>(t * t); }
float EaseCube(double t) { return static_cast<float>(t * t * t); }

float EaseFlicker(double t)
{
    // Each call advances the shared generator, so adding or removing a call changes the numbers
    // its later users get.
    return (xorshift128_next() & 1u) ? 0.0f : static_cast<float>(t);
}

bool TweenLerpFloat(float* out, const float* start, double e, double d, const TweenSlot& slot)
{
    return lerp_n(out, start, e, d, slot, 1);
}
bool TweenLerpVec2(float* out, const float* start, double e, double d, const TweenSlot& slot)
{
    return lerp_n(out, start, e, d, slot, 2);
}
bool TweenLerpVec3(float* out, const float* start, double e, double d, const TweenSlot& slot)
{
    return lerp_n(out, start, e, d, slot, 3);
}
bool TweenLerpColor(float* out, const float* start, double e, double d, const TweenSlot& slot)
{
    return lerp_n(out, start, e, d, slot, 4);
}
bool TweenLerpVec4(float* out, const float* start, double e, double d, const TweenSlot& slot)
{
    return lerp_n(out, start, e, d, slot, 4);
}

// The circle is already at full radius at time 0: with yaw 0 and radius 2 the first value is start
// + (2, 0, 0).
bool TweenLerpSway(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const float g = ease_of(slot, normalised(elapsed, duration));
    // Raw time keeps the turning speed independent of the duration.
    const double w = slot.p2[0] * elapsed;
    const double yaw = slot.p2[2];
    const float radius = slot.p2[1];
    const float circle[3] = {static_cast<float>(std::cos(yaw) * std::cos(w)), static_cast<float>(std::sin(w)),
                             static_cast<float>(std::sin(yaw) * std::cos(w))};
    for (int i = 0; i < 3; ++i)
        out[i] = start[i] + (slot.p1[i] - start[i]) * g + radius * circle[i];
    return true;
}

bool TweenEnvelope(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double t = normalised(elapsed, duration);
    const double rise = slot.p1[0], fall = slot.p2[0];
    double e;
    // A rise of 0 skips this branch for t >= 0, so the division by it is not reached.
    if (t < rise)
        e = t / rise;
    else if (t < fall)
        e = 1.0;
    else
        e = (1.0 - t) / (1.0 - fall);
    out[0] = ease_of(slot, e) * start[0];
    return true;
}

bool TweenVelocityFloat(float* out, const float* start, double e, double, const TweenSlot& slot)
{
    return velocity_n(out, start, e, slot, 1);
}
bool TweenVelocityVec3(float* out, const float* start, double e, double, const TweenSlot& slot)
{
    return velocity_n(out, start, e, slot, 3);
}
bool TweenVelocityVec4(float* out, const float* start, double e, double, const TweenSlot& slot)
{
    return velocity_n(out, start, e, slot, 4);
}

// The easing replaces time in both terms, so it changes the pace along the parabola but not its
// shape.
bool TweenBallistic(float* out, const float* start, double elapsed, double, const TweenSlot& slot)
{
    const float g = ease_of(slot, elapsed);
    for (int i = 0; i < 3; ++i)
        out[i] = start[i] + slot.p1[i] * g + 0.5f * slot.p2[i] * g * g;
    return true;
}

bool TweenOrbit(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const float f = ease_of(slot, normalised(elapsed, duration));
    // Angles are in radians and not wrapped, so a longitude from 0 to 4 pi makes two full turns.
    const float lon = slot.p1[0] + (slot.p2[0] - slot.p1[0]) * f;
    const float lat = slot.p1[1] + (slot.p2[1] - slot.p1[1]) * f;
    const float r = slot.p1[2] + (slot.p2[2] - slot.p1[2]) * f;
    const float cos_lat = static_cast<float>(std::cos(static_cast<double>(lat)));
    out[0] = start[0] + static_cast<float>(std::cos(static_cast<double>(lon))) * cos_lat * r;
    out[1] = start[1] + static_cast<float>(std::sin(static_cast<double>(lat))) * r;
    out[2] = start[2] + static_cast<float>(std::sin(static_cast<double>(lon))) * cos_lat * r;
    return true;
}

bool TweenPulseVec2(float* out, const float*, double elapsed, double duration, const TweenSlot& slot)
{
    const double t = normalised(elapsed, duration);
    // Both sizes grow to full over the first 30% of the time, then hold.
    const float k = static_cast<float>(std::min(1.0, t * 3.3333333333333335));
    out[1] = k * slot.p1[1];
    // The width also collapses to 0 four times during the first 60%, first at t = 0.075, and then
    // settles at p1[0]. The slot's easing is not used.
    out[0] = k * slot.p1[0] * (1.0f - abs_sin(std::min(1.0, t * 1.6666666666666667) * kFourPi));
    return true;
}

// p1[1] is the height of the peak, not of the landing: from y = 1 with p1[1] = 5, y is 5 at t =
// 0.5 and back at 1 at t = 1.
bool TweenHopVec3(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double t = normalised(elapsed, duration);
    const float ft = static_cast<float>(t);
    out[0] = start[0] + (slot.p1[0] - start[0]) * ft;
    out[2] = start[2] + (slot.p1[2] - start[2]) * ft;
    out[1] = start[1] + abs_sin(t * kPi) * (slot.p1[1] - start[1]);
    return true;
}

// Equals the straight blend plus p2 * (g - g * g), a bulge that vanishes at both ends and peaks at
// a quarter of p2. From 0 to 10 with p2 = 8, g = 0.5 gives 5 + 2 = 7.
bool TweenCurveVec3(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const float g = ease_of(slot, normalised(elapsed, duration));
    for (int i = 0; i < 3; ++i)
        out[i] = (slot.p1[i] - start[i] + slot.p2[i]) * g + start[i] - slot.p2[i] * g * g;
    return true;
}

namespace {

// The angle sets the blend: multiples of pi give start, odd multiples of pi / 2 give p1.
void swing(float* out, const float* start, const TweenSlot& slot, float a)
{
    const float s = std::fabs(std::sin(a));
    out[0] = start[0] + (slot.p1[0] - start[0]) * s;
    out[1] = start[1] + (slot.p1[1] - start[1]) * s;
}

} // namespace

bool TweenSwingVec2(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double t = normalised(elapsed, duration);
    // Holds the angle p2[0] for the first quarter, then sweeps by p2[1] over the rest. The sweep
    // starts from 0, so there is no jump at 0.25.
    const float a = t < 0.25 ? slot.p2[0] : static_cast<float>(slot.p2[0] + (t - 0.25) / 0.75 * slot.p2[1]);
    swing(out, start, slot, a);
    return true;
}

bool TweenSwingVec2Hold(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double t = normalised(elapsed, duration);
    // From here the value is start itself, so the swing ends without a jump only if p2[0] + p2[1]
    // is a multiple of pi.
    if (t >= 0.6) {
        out[0] = start[0];
        out[1] = start[1];
        return true;
    }
    const float a =
        t < 0.15 ? slot.p2[0] : static_cast<float>(slot.p2[0] + (t - 0.15) / 0.45000002 * slot.p2[1]);
    swing(out, start, slot, a);
    return true;
}

namespace {

void drop_sway(float* out, const TweenSlot& slot, double phase)
{
    out[0] += static_cast<float>(0.3 * std::sin(4.0 * (slot.number / 100.0 + phase)));
}

} // namespace

// Moves to p1 quickly and slows down, falls to p2 with growing speed, then rests there; the slot's
// easing is ignored.
bool TweenDropVec3(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double t = normalised(elapsed, duration);
    double phase;
    if (t < 0.15) {
        const float k = static_cast<float>(std::sqrt(t / 0.15));
        for (int i = 0; i < 3; ++i)
            out[i] = start[i] + (slot.p1[i] - start[i]) * k;
        // Phase is frozen at the stage's edge so the sway joins smoothly: for a 2 s duration it
        // stays 0.3 until 0.3 s, follows elapsed, then stays at 1.2.
        phase = duration * 0.15000000596046448;
    } else if (t < 0.6) {
        // The branch above keeps the base from going negative, which pow could not raise to 1.5. A
        // quarter of the way through this stage, k is 0.125.
        const float k = static_cast<float>(std::pow((t - 0.15) / 0.45000002, 1.5));
        for (int i = 0; i < 3; ++i)
            out[i] = slot.p1[i] + (slot.p2[i] - slot.p1[i]) * k;
        phase = elapsed;
    } else {
        for (int i = 0; i < 3; ++i)
            out[i] = slot.p2[i];
        phase = duration * 0.6000000238418579;
    }
    drop_sway(out, slot, phase);
    return true;
}

// Turns at p1 after a quarter of the time and spends all the rest falling, so there is no resting
// stage and the sway keeps moving to the end.
bool TweenDropVec3Long(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double t = normalised(elapsed, duration);
    double phase;
    if (t < 0.25) {
        const float k = static_cast<float>(std::sqrt(4.0 * t));
        for (int i = 0; i < 3; ++i)
            out[i] = start[i] + (slot.p1[i] - start[i]) * k;
        phase = duration * 0.25;
    } else {
        const float k = static_cast<float>(std::pow((t - 0.25) / 0.75, 1.5));
        for (int i = 0; i < 3; ++i)
            out[i] = slot.p1[i] + (slot.p2[i] - slot.p1[i]) * k;
        phase = elapsed;
    }
    drop_sway(out, slot, phase);
    return true;
}
