// The wind twister.
#include "effect/visual2/wind_twister.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"

using namespace efEffect::kit;

// The ribbon circles `centre` at a constant radius while it turns about itself and goes from size
// z0 to z1. The result is false only if the primitive was not adopted.
bool SpawnWindRibbon(float radius, float azimuth, double lifetime, double delay, const float* centre, float z0,
                     float z1)
{
    const float phi = kTwoPi * efEffect::DrawUnit();
    const float a = (xorshift128_next() & 1u) == 0 ? 1.0f : 0.0f;
    const float b = (xorshift128_next() & 1u) == 0 ? 1.0f : 0.0f;
    BillboardParams params = Params(centre, z0, z0, 0x50C86432u, phi);
    // Each axis is swapped or not by its own random bit, so the one texture appears in four
    // mirrored forms.
    params.uv[0] = 1.0f - a;
    params.uv[1] = 1.0f - b;
    params.uv[2] = a;
    params.uv[3] = b;
    CBillboard* ribbon = efEffect::AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, lifetime), L"wind_00");
    if (!ribbon)
        return false;
    const float from[3] = {azimuth, 0.0f, radius};
    // Four orbits per second of life, so a 1.2 s ribbon makes 4.8 and all ribbons circle equally
    // fast whatever their lifetime.
    const float to[3] = {azimuth + 8.0f * kPi * static_cast<float>(lifetime), 0.0f, radius};
    ribbon->m_tweens[kTweenPosition].Set(TweenOrbit, EaseLinear, from, 3, to, 3);
    Grow(ribbon, EaseSquare, z1, z1);
    const float turned = phi + kTwoPi * static_cast<float>(lifetime);
    ribbon->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    Fade(ribbon, 0.2f, 0.8f);
    // It was created at the centre and not on its orbit, so it stays hidden until an update has
    // placed it.
    HideUntilUpdate(ribbon);
    ribbon->m_elapsed = -delay;
    return true;
}

CBillboard* SpawnSpinningWindRing(const float* point, float size, std::uint32_t colour, int kind, double lifetime,
                                  double delay, float growth)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    const BillboardParams params = Params(point, size, size, colour, kTwoPi * efEffect::DrawUnit());
    CBillboard* ring = efEffect::AdoptChild(new CPrimitive(&params, kind, true, kUp, 0, lifetime), L"wind_00");
    if (!ring)
        return nullptr;
    // The sign is drawn apart from the magnitude, so neighbouring rings turn either way.
    const float magnitude = 0.5f + 0.5f * efEffect::DrawUnit();
    const float rate = (xorshift128_next() & 1u) ? magnitude : -magnitude;
    // `growth` is a factor on the starting size: size 4 with growth 3 ends at 12.
    Grow(ring, EaseSqrt, growth * size, growth * size);
    ring->m_tweens[kTweenAngle].Set(TweenVelocityFloat, EaseLinear, &rate, 1);
    Fade(ring, 0.2f, 0.6f);
    ring->m_elapsed = -delay;
    return ring;
}

// Makes two ribbons per step, one placed from the bottom up and one from the top down, crossing at
// half height. Ribbon size grows with f from 0 at the first step, so each set forms a funnel, and
// the two stand mirrored.
void SpawnWindTwister(const float* point, float size, float height, double delay)
{
    for (int i = 0; i < 60; ++i) {
        const float f = static_cast<float>(i) / 60.0f;
        const float r = (1.1f + 0.3f * efEffect::DrawUnit()) * size * f;
        const double life = 1.2 + 0.3 * efEffect::DrawUnit();
        // The orbit radius is 0 at the first step and widest, size / 5, at half height, which
        // gives the column a belly.
        const float w = Sin(kPi * f) * size / 5.0f;
        const float azimuth = 4.0f * kPi * f;
        const float low[3] = {point[0], point[1] + f * height, point[2]};
        const float high[3] = {point[0], point[1] + (1.0f - f) * height, point[2]};
        // The same r for both sizes keeps a ribbon's size constant through its life.
        SpawnWindRibbon(w, azimuth, life, delay, low, r, r);
        SpawnWindRibbon(w, azimuth, life, delay, high, r, r);
    }
    PlaySounds({L"ef073", L"ef810", L"ef098"}, delay);
}
