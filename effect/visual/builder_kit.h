// What the one-call builders and the emitting effect classes of this folder share: the usual
// parameter record, the fade and growth shorthands and the two turn constants. Private to
// effect/visual.
#pragma once

#include <cstdint>

#include "effect_engine/billboard.h"
#include "effect_engine/tween.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect::kit {

// 2 pi and pi as the single-precision values the recipes multiply by.
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// Position, size (w, h), pivot (0, 0), the angle, the colour, texture rectangle (0, 0, 1, 1).
inline BillboardParams Params(const float position[3], float w, float h, std::uint32_t colour, float angle = 0.0f)
{
    BillboardParams p = ChildParams(position, w, h, colour);
    p.angle = angle;
    return p;
}

// "Fades a/b": alpha held after a rise over the first fraction a, falling from b to the end.
inline void Fade(CBillboard* b, float rise, float fall)
{
    b->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
}

// "Grows to (w, h) under E".
inline void Grow(CBillboard* b, EaseFn ease, float w, float h)
{
    const float to[2] = {w, h};
    b->m_tweens[kTweenSize].Set(TweenLerpVec2, ease, to, 2);
}

inline void MoveTo(CBillboard* b, EaseFn ease, const float to[3])
{
    b->m_tweens[kTweenPosition].Set(TweenLerpVec3, ease, to, 3);
}

inline void Ballistic(CBillboard* b, EaseFn ease, const float velocity[3], const float acceleration[3])
{
    b->m_tweens[kTweenPosition].Set(TweenBallistic, ease, velocity, 3, acceleration, 3);
}

// Invisible until its first update sets the alpha from the envelope.
inline void HideUntilUpdate(CBillboard* b) { b->m_current.color &= 0x00FFFFFFu; }

// The colour's RGB with another alpha byte.
inline std::uint32_t WithAlpha(std::uint32_t colour, std::uint32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (alpha & 0xFFu) << 24;
}

// a + (b - a) u, u a draw over [0, 1].
inline float DrawBetween(float a, float b) { return a + (b - a) * DrawUnit(); }

// A sine or cosine taken in double precision and rounded to float.
float Sin(float a);
float Cos(float a);

} // namespace efEffect::kit
