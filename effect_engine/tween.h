// Easings and tween slots: the animation vocabulary of billboards, model effects, the screen
// fade and many effect classes. A tween slot is {invoker, easing, two parameter blocks}; each
// frame its owner calls the invoker with the value it drives, that value's start, the elapsed
// time and the duration. An invoker returns false when its slot has finished.
//
// Angles in the easings are the single-precision multiples of pi, multiplied in double
// precision; sines are double precision. No state apart from EaseFlicker's draw.
#pragma once

#include <cstdint>

using EaseFn = float (*)(double t);

struct TweenSlot;
// (out, start, elapsed, duration, slot) -> false once the slot has finished.
using TweenInvoker = bool (*)(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);

bool TweenNone(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);

struct TweenSlot {
    TweenInvoker invoke = TweenNone;
    EaseFn ease = nullptr;
    float p1[4] = {0, 0, 0, 0};
    float p2[4] = {0, 0, 0, 0};
    // The drop tweens take a whole number where the others take their easing.
    std::int32_t number = 0;

    bool active() const { return invoke != TweenNone; }
    // Sets the invoker, easing and the first floats of the blocks (the rest of each block 0).
    // Inline: recipes set a few slots on every piece they make, with counts the compiler knows.
    void Set(TweenInvoker invoker, EaseFn easing, const float* first = nullptr, int firstCount = 0,
             const float* second = nullptr, int secondCount = 0)
    {
        invoke = invoker ? invoker : TweenNone;
        ease = easing;
        for (int i = 0; i < 4; ++i) {
            p1[i] = first && i < firstCount ? first[i] : 0.0f;
            p2[i] = second && i < secondCount ? second[i] : 0.0f;
        }
    }
};

// Inline: a frame runs it for every tweened value of every live piece.
inline bool InvokeTween(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    return slot.invoke(out, start, elapsed, duration, slot);
}

// Inline: most tweens ease linearly, and the invokers run it without a call through the slot.
inline float EaseLinear(double t) { return static_cast<float>(t); }
float EaseSinQuarter(double t);
float EaseSinHalf(double t);
float EaseAbsSinHalf(double t);
float EaseAbsSin2(double t);
float EaseAbsSin4(double t);
float EaseSqrt(double t);
float EaseRoot4(double t);
float EaseRoot8(double t);
float EaseRoot16(double t);
float EaseSquare(double t);
float EaseCube(double t);
// One step of the program-wide random state: 0 when the output's lowest bit is 1, else t.
float EaseFlicker(double t);

// t = elapsed / duration unless the invoker is raw (elapsed itself); f = the slot's easing of it.
bool TweenLerpFloat(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenLerpVec2(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenLerpVec3(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenLerpColor(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenLerpVec4(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// The straight line from start to p1 by f(elapsed / duration), plus a circle of radius p2.y in
// the vertical plane turned by the yaw p2.z, at angular speed p2.x over raw seconds.
bool TweenLerpSway(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// Rise to p1, hold to p2, fall to 0 at the end, times the start value.
bool TweenEnvelope(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// Raw: start + p1 x f(elapsed).
bool TweenVelocityFloat(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenVelocityVec3(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenVelocityVec4(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// Raw: start + p1 g + 0.5 p2 g^2 with g = f(elapsed) (velocity p1, acceleration p2).
bool TweenBallistic(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// Spherical around start from p1 (lon, lat, r) to p2.
bool TweenOrbit(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenPulseVec2(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenHopVec3(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenCurveVec3(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenSwingVec2(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenSwingVec2Hold(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenDropVec3(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenDropVec3Long(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
