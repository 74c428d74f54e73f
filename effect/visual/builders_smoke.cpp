// Smoke puffs, bursts, sparks and triples; wind swirls and puffs.
#include "effect/visual/builders.h"

#include "effect_engine/float_trig.h"
#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/builder_kit.h"

#include <cmath>

using namespace efEffect::kit;
using efEffect::AdoptChild;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

namespace {

// One step of the global state: +1 when its lowest bit is 1, else -1.
float draw_sign() { return (xorshift128_next() & 1u) ? 1.0f : -1.0f; }
// One step of the global state: 1 when its lowest bit is 0, else 0.
float draw_mirror() { return (xorshift128_next() & 1u) ? 0.0f : 1.0f; }

} // namespace

namespace efEffect::kit {

// The kit's trigonometry is defined here once, and the hit builders call it too. These are not
// inline, so a second definition elsewhere would break the link.
float Sin(float a) { return SinOfFloat(a); }
float Cos(float a) { return CosOfFloat(a); }

} // namespace efEffect::kit

// Base puff, 0.4 to 0.6 times size at first and twice that at the end, living 0.7 to 0.9. A null
// velocity leaves it in place. The result is null if adoption fails.
CBillboard* SpawnSmokePuff(const float* position, std::uint32_t colour, float size, const float* velocity)
{
    const float s = (0.20000002f * DrawUnit() + 0.4f) * size;
    const double life = 0.20000000000000007 * Random01() + 0.7;
    BillboardParams p = Params(position, s, s, colour);
    CBillboard* b = AdoptChild(new CBillboard(&p, 2, life), L"smoke");
    if (!b)
        return nullptr;
    if (velocity)
        b->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseLinear, velocity, 3);
    Grow(b, EaseLinear, 2.0f * s, 2.0f * s);
    Fade(b, 0.15f, 0.7f);
    return b;
}

// Two puffs lifted by a quarter of size: one over position and a smaller one beside it, at a
// random bearing and 0.5 to 0.7 of size away. The result is true even if neither could be made.
bool SpawnSmokeBurst(const float* position, std::uint32_t colour, float size, const float* velocity,
                     double startTime)
{
    const float raised[3] = {position[0], position[1] + 0.25f * size, position[2]};
    // startTime goes into the clock unchanged, unlike the startDelay of the hit builders, which is
    // negated: a positive value starts the puff partway through its life and a negative one delays
    // it.
    if (CBillboard* first = SpawnSmokePuff(raised, colour, size, velocity))
        first->m_elapsed = startTime;
    const float a = kTwoPi * DrawTurn();
    const float k = 0.7f - 0.19999999f * DrawUnit();
    const float m = 0.19999999f * DrawUnit() + 0.5f;
    const float beside[3] = {position[0] + Cos(a) * k * size, position[1] + 0.25f * size,
                             position[2] + Sin(a) * k * size};
    if (CBillboard* second = SpawnSmokePuff(beside, colour, m * size, velocity))
        second->m_elapsed = startTime;
    return true;
}

// Throws a puff sideways, then brakes it while it rises. Motion is worked out as distances over
// the whole life, then divided by t for velocity and t * t for acceleration, so the path keeps its
// shape for any lifetime. lifetime must not be zero.
CBillboard* SpawnSmokeSpark(const float* position, const float* extraVelocity, double lifetime, std::uint32_t colour,
                            float size)
{
    const float s = (0.20000002f * DrawUnit() + 0.4f) * size;
    BillboardParams p = Params(position, s, s, colour);
    CBillboard* b = AdoptChild(new CBillboard(&p, 5, lifetime), L"smoke");
    if (!b)
        return nullptr;
    const float a = kTwoPi * DrawTurn();
    const float f = 5.0f * DrawUnit();
    float v[3] = {f * Cos(a) * size, 0.0f, f * Sin(a) * size};
    // The brake is -1.3 to -1.6 times the sideways throw. By v + a / 2 over one life, a throw of 1
    // ends 0.35 to 0.2 out, having drifted back a little.
    const float m = -1.3f - 0.30000007f * DrawUnit();
    const float rise = (0.5f * DrawUnit() + 1.5f) * size;
    const float t = static_cast<float>(lifetime);
    const float acceleration[3] = {m * v[0] / (t * t), rise / (t * t), m * v[2] / (t * t)};
    // Added after the acceleration is computed, so the brake acts on the random throw alone. It
    // too is divided by t below, which makes it a distance per lifetime rather than a speed.
    if (extraVelocity)
        for (int i = 0; i < 3; ++i)
            v[i] += extraVelocity[i];
    const float velocity[3] = {v[0] / t, v[1] / t, v[2] / t};
    Ballistic(b, EaseLinear, velocity, acceleration);
    Grow(b, EaseLinear, 2.4f * s, 2.4f * s);
    Fade(b, 0.2f, 0.6f);
    return b;
}

// Three puffs leave 120 degrees apart from a shared random bearing phi, so they spread evenly
// however the triple is turned. timeScale divides only the lifetimes, 2 giving 0.4 to 0.6, and
// must not be zero; speeds are unaffected.
bool SpawnSmokeTriple(const float* position, std::uint32_t colour, float size, const float* extraVelocity,
                      std::uint32_t, double startTime, double timeScale)
{
    const float phi = kTwoPi * DrawUnit();
    for (int i = 0; i < 3; ++i) {
        const float s = (0.20000002f * DrawUnit() + 0.4f) * size;
        const float alpha = kTwoPi * DrawUnit();
        const double life = (0.3999999999999999 * Random01() + 0.8) / timeScale;
        BillboardParams p = Params(position, s, s, colour, alpha);
        CBillboard* b = AdoptChild(new CBillboard(&p, 2, life), L"smoke_00");
        if (!b)
            continue;
        const float theta = phi + static_cast<float>(i) * 2.0943952f;
        const float g = DrawUnit() + 1.5f;
        float velocity[3] = {Cos(theta) * g * size, 0.0f, Sin(theta) * g * size};
        if (extraVelocity)
            for (int k = 0; k < 3; ++k)
                velocity[k] += extraVelocity[k];
        const float acceleration[3] = {0.0f, 3.0f * DrawUnit() * size, 0.0f};
        Ballistic(b, EaseLinear, velocity, acceleration);
        Grow(b, EaseLinear, 2.4f * s, 2.4f * s);
        // The end angle is within 45 degrees of the start on either side, so a puff sways rather
        // than spins.
        const float turn = alpha + (1.5707964f * DrawUnit() - 0.78539819f);
        b->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
        Fade(b, 0.2f, 0.7f);
        HideUntilUpdate(b);
        b->m_zEnable = false;
        b->m_elapsed = startTime;
    }
    return true;
}

CPrimitive* SpawnWindSmoke(const float* position, std::uint32_t colour, double lifetime, float startSize,
                           float endSize, int kind)
{
    BillboardParams p = Params(position, startSize, startSize, colour, kTwoPi * DrawUnit());
    auto* prim = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, kind, true, nullptr, 0, lifetime), L"wind_00"));
    if (!prim)
        return nullptr;
    Grow(prim, EaseSqrt, endSize, endSize);
    // The sign is drawn in its own statement so that it comes before the draw for the rate; within
    // one expression C++ would leave their order open. The rate is 0.5 to 1.0 either way, so no
    // puff stands still.
    const float sign = draw_sign();
    const float rate = sign * (0.5f * DrawUnit() + 0.5f);
    prim->m_tweens[kTweenAngle].Set(TweenVelocityFloat, EaseLinear, &rate, 1);
    Fade(prim, 0.2f, 0.6f);
    return prim;
}

bool SpawnOrbitWind(const float* position, std::uint32_t colour, float startSize, float endSize, float radius,
                    float startAngle, int kind, double lifetime)
{
    const float spin = kTwoPi * DrawUnit();
    const float f1 = draw_mirror();
    const float f2 = draw_mirror();
    BillboardParams p = Params(position, startSize, startSize, colour, spin);
    // Each mirror draw flips one texture axis: 1 gives the range 0 to 1, and 0 gives 1 to 0. The
    // two draws give four variants of the same image.
    p.uv[0] = 1.0f - f1;
    p.uv[1] = 1.0f - f2;
    p.uv[2] = f1;
    p.uv[3] = f2;
    CBillboard* prim = AdoptChild(new CPrimitive(&p, kind, false, nullptr, 0, lifetime), L"wind_00");
    if (!prim)
        return false;
    const float t = static_cast<float>(lifetime);
    const float from[3] = {startAngle, 0.0f, radius};
    // The arc grows with lifetime, keeping a steady half turn per unit of time, so a lifetime of 2
    // makes a full circle. The radius is the same at both ends. The sprite's own turn below runs
    // twice as fast.
    const float to[3] = {startAngle + kPi * t, 0.0f, radius};
    prim->m_tweens[kTweenPosition].Set(TweenOrbit, EaseLinear, from, 3, to, 3);
    Grow(prim, EaseSquare, endSize, endSize);
    const float turn = spin + kTwoPi * t;
    prim->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
    Fade(prim, 0.2f, 0.8f);
    HideUntilUpdate(prim);
    return true;
}

CBillboard* SpawnWindPuff(const float* position, std::uint32_t colour, int kind, double lifetime, float startSize,
                          float endSize)
{
    const float spin = kTwoPi * DrawUnit();
    BillboardParams p = Params(position, startSize, startSize, colour, spin);
    CBillboard* b = AdoptChild(new CBillboard(&p, kind, lifetime), L"wind_03");
    if (!b)
        return nullptr;
    // Growing puffs change size fastest at the start, shrinking ones at the end. Equal sizes take
    // the second branch, where the curve makes no difference.
    Grow(b, endSize > startSize ? EaseSqrt : EaseSquare, endSize, endSize);
    const float turn = spin + kTwoPi * static_cast<float>(lifetime);
    b->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
    Fade(b, 0.3f, 0.7f);
    b->m_zEnable = false;
    return b;
}
