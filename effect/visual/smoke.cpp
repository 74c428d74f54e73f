// Concentrating streaks, smoke columns, smoke balls and explosions.
#include "effect/visual/smoke.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace efEffect {

namespace {

// The alpha byte times (base + a raw draw modulo span) / 255.
std::uint32_t jittered_alpha(std::uint32_t colour, std::uint32_t base, std::uint32_t span)
{
    // Integer arithmetic that can only lower the alpha with the ranges used here. An alpha of 200
    // with base 200 and span 55 gives 156 to 199; with base 100 and span 100 it gives 78 to 156.
    const std::uint32_t w = xorshift128_next();
    return (colour >> 24) * (base + w % span) / 255;
}

// A random direction, or a flat one (cos t, 0, sin t) of a turn draw.
void puff_direction(bool threeD, float d[3])
{
    if (threeD) {
        RandomDirection(d);
        return;
    }
    // Both branches are meant for scaling by a distance; this one has length 1 and no height, so
    // puffs stay level with the centre.
    const float t = kTwoPi * DrawTurn();
    d[0] = Cos(t);
    d[1] = 0.0f;
    d[2] = Sin(t);
}

} // namespace

CConcentrate::CConcentrate(const float* position, std::uint32_t colour, std::uint32_t, int kind, double duration,
                           double interval, float length, float width)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_interval(interval), m_length(length),
      m_width(width), m_colour(colour), m_kind(kind)
{
    std::memcpy(m_position, position, sizeof m_position);
    m_resources.AddTexture(L"ball_03");
    m_resources.AddTexture(L"ball_05");
}

// Adds one streak per tick around the fixed point until the duration has passed. Streaks already
// made live on by their own lifetime of 0.5 to 0.9 s.
bool CConcentrate::Update(double dt)
{
    // An interval of 0 means no streaks at all; the effect then merely waits out its duration.
    const std::uint64_t ticks = m_interval == 0 ? 0 : Every(m_interval, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        const double life = static_cast<double>(0.39999998f * DrawUnit() + 0.5f);
        const float angle = kTwoPi * DrawUnit();
        const std::uint32_t colour = WithAlpha(m_colour, jittered_alpha(m_colour, 200, 55));
        const float k = 0.6999999f * DrawUnit() + 1.1f;
        const float q = (0.5f * DrawUnit() + 0.5f) * m_width;
        // The streak starts with zero height and part of its final width q, and the growth below
        // opens it to between half and all of m_length.
        BillboardParams p = Params(m_position, q * DrawUnit(), 0.0f, colour, angle);
        p.pivot[1] = k;
        CBillboard* b = register_effect(new CBillboard(&p, m_kind, life));
        // The null test has to come before the texture and tweens are set, since they go through
        // this pointer.
        if (!b)
            continue;
        b->SetTexture((xorshift128_next() & 1u) == 0 ? L"ball_03" : L"ball_05");
        Grow(b, EaseSqrt, q, (0.5f * DrawUnit() + 0.5f) * m_length);
        Fade(b, 0.0f, 0.6f);
        b->m_zEnable = false;
    }
    return m_duration > m_elapsed;
}

// The colour's alpha is kept apart as a signed number so that Update can scale it and clamp the
// result. A null velocity means no drift and is stored as zeros.
CSmoke::CSmoke(const float* position, float size, std::uint32_t colour, const float* velocity, double interval,
               float spread, float startRadius)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_spread(spread), m_interval(interval), m_startRadius(startRadius),
      m_size(size), m_colour(colour), m_alpha(static_cast<std::int32_t>(colour >> 24)), m_hasVelocity(velocity != nullptr)
{
    std::memcpy(m_position, position, sizeof m_position);
    if (velocity)
        std::memcpy(m_velocity, velocity, sizeof m_velocity);
    else
        m_velocity[0] = m_velocity[1] = m_velocity[2] = 0.0f;
    m_resources.AddTexture(L"smoke");
}

// Emits puffs on a widening horizontal ring for 0.6 s. Ring radius, outward speed, inward pull and
// lift all derive from the effect's age, so puffs from the same call share them and differ only in
// their random draws.
bool CSmoke::Update(double dt)
{
    const double e = m_elapsed;
    const std::uint64_t ticks = m_interval == 0 ? 0 : Every(m_interval, dt);
    // Without a tick nothing is emitted, but the age must still be tested or the effect would
    // outlast its time between ticks.
    if (ticks == 0)
        return e < 0.6;
    // Progress reaches 1 at 0.6 s. The upper limit matters: beyond 1, the term 1 - h * h below
    // would be negative under the square root.
    const float h = static_cast<float>(std::min(e, 0.6) / 0.6);
    const float spread_radius = (m_size - m_startRadius) * h + m_startRadius;
    // Speed falls from the full size per second at h = 0 to 0.3 of it at h = 1, while pull and
    // lift rise from nothing to a quarter. At h = 0.5 the factors are about 0.91 for speed, 0.09
    // for pull and 0.016 for lift.
    const float speed = (static_cast<float>(std::sqrt(static_cast<double>(1.0f - h * h))) * 0.7f + 0.3f) * m_size;
    const float pull = 0.25f * m_size * static_cast<float>(std::pow(static_cast<double>(h), 1.5));
    const float lift = h * h * h * h * 0.25f * m_size;
    for (std::uint64_t i = 0; i < ticks; ++i) {
        const float theta = kTwoPi * DrawUnit();
        const float c = Cos(theta), s = Sin(theta);
        // With size 4, a ring radius of 2 and a spread of 1, this gives 3.18 to 5.3, and the next
        // line cuts it to between about 0.64 and 1.59.
        float w = (1.2f * m_size + 0.25f * spread_radius) * (0.39999998f * DrawUnit() + 0.6f) * m_spread;
        w = (0.10000001f * DrawUnit() + 0.2f) * w;
        // The factor runs from 0.8 to 1.2, so an alpha of 240 could reach 288; the limit keeps it
        // within a byte.
        const auto alpha = static_cast<std::uint32_t>(
            std::min(255, static_cast<int>(static_cast<float>(m_alpha) * (0.40000004f * DrawUnit() + 0.8f))));
        const double life = static_cast<double>(0.19999999f * DrawUnit() + 0.7f);
        const float at[3] = {m_position[0] + c * spread_radius, m_position[1], m_position[2] + s * spread_radius};
        BillboardParams p = Params(at, w, w, WithAlpha(m_colour, alpha));
        CBillboard* b = AdoptChild(new CBillboard(&p, 2, life), L"smoke");
        if (!b)
            continue;
        const float velocity[3] = {c * speed + m_velocity[0], m_velocity[1], s * speed + m_velocity[2]};
        // The pull points back to the centre, against the outward velocity, so late puffs slow
        // down and curl upward.
        const float acceleration[3] = {-c * pull, lift, -s * pull};
        Ballistic(b, EaseLinear, velocity, acceleration);
        Grow(b, EaseLinear, 2.0f * w, 2.0f * w);
        Fade(b, 0.15f, 0.7f);
        const float m = 0.3f * DrawUnit() + 0.5f;
        const EffectColor base = EffectColor::FromARGB(m_colour);
        // Each puff darkens to 50 to 80 percent of its colour. The target alpha is the stored one,
        // not this puff's jittered value.
        const float darker[4] = {base.r * m, base.g * m, base.b * m, static_cast<float>(m_alpha) / 255.0f};
        b->m_tweens[kTweenColor].Set(TweenLerpColor, EaseSquare, darker, 4);
    }
    return e < 0.6;
}

CSmokeBall::CSmokeBall(const float* position, std::uint32_t, std::uint32_t, std::uint32_t, double rate)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_rate(rate)
{
    std::memcpy(m_centre, position, sizeof m_centre);
    m_resources.AddTexture(L"smoke_00");
    PlayEffectSound(L"ef072", 100, 0.0);
}

// Interval and lifetime both divide by m_rate, which therefore has to be above zero. At rate 2 the
// ticks are 0.01 s apart for 0.5 s, so about 50 puffs appear at any rate.
bool CSmokeBall::Update(double dt)
{
    const std::uint64_t ticks = Every(0.02 / m_rate, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        float n[3];
        RandomDirection(n);
        const float reach = 4.0f - 3.0f * DrawUnit();
        const float o[3] = {reach * n[0], reach * n[1], reach * n[2]};
        const float k = 1.5f * DrawUnit() + 1.5f;
        const std::uint32_t alpha = 70 + xorshift128_next() % 70;
        // The horizontal part is opposite to the puff's offset and half as large, drawing it
        // toward the axis, while the vertical part is 3 to 5.
        const float extra[3] = {-0.5f * o[0], 2.0f * DrawUnit() + 3.0f, -0.5f * o[2]};
        const float at[3] = {m_centre[0] + o[0], m_centre[1] + o[1], m_centre[2] + o[2]};
        const std::uint32_t colour = WithAlpha(m_toggle ? m_firstColour : m_secondColour, alpha);
        SpawnSmokeTriple(at, colour, k, extra, 0, 0.0, m_rate);
        // Flipped after each puff, not each update, so the two colours alternate even when one
        // step makes several.
        m_toggle = !m_toggle;
    }
    return 1.0 / m_rate > m_elapsed;
}

// The interval follows from the shape: 0.05 s for a spherical spread, 0.1 s for a flat one.
CExplode::CExplode(const float* position, float puffSize, float startRadius, float endRadius, bool threeD,
                   std::uint32_t colour, std::int32_t mask, bool depthTest, double duration)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_puffSize(puffSize), m_startRadius(startRadius),
      m_endRadius(endRadius), m_threeD(threeD), m_colour(colour), m_mask(mask), m_interval(threeD ? 0.05 : 0.1),
      m_depthTest(depthTest)
{
    std::memcpy(m_centre, position, sizeof m_centre);
    m_resources.AddTexture(L"explo_00");
}

void CExplode::Puff(const float at[3])
{
    const std::uint32_t colour = WithAlpha(m_colour, jittered_alpha(m_colour, 100, 100));
    const double life = static_cast<double>(0.29999995f * DrawUnit() + 0.6f);
    BillboardParams p = Params(at, 0.0f, 0.0f, colour, kTwoPi * DrawUnit());
    // Counted before the null test, because Update waits for the first attempt; a failed sprite
    // must not keep the effect running.
    ++m_puffsMade;
    CBillboard* b = AdoptChild(new CBillboard(&p, 5, life), L"explo_00");
    if (!b)
        return;
    const float rise[3] = {0.0f, 0.4f * m_puffSize * DrawUnit(), 0.0f};
    b->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseLinear, rise, 3);
    // The puff grows from nothing to between 0.7 and 1.4 times m_puffSize.
    const float grown = (0.7f * DrawUnit() + 0.7f) * m_puffSize;
    Grow(b, EaseRoot4, grown, grown);
    Fade(b, 0.0f, 0.6f);
    HideUntilUpdate(b);
    b->m_updateMask = g_effectMask2Spawn ? kEffectMaskActor : static_cast<std::uint32_t>(m_mask);
    b->m_drawMask = static_cast<std::uint32_t>(m_mask);
    b->m_zEnable = m_depthTest;
}

bool CExplode::Update(double dt)
{
    // Besides ending an empty explosion at once, this keeps the progress below from dividing by
    // zero.
    if (m_duration == 0)
        return false;
    const std::uint64_t ticks = Every(m_interval, dt);
    // One exact end radius value selects another mode: puffs scatter within the start radius
    // instead of following a moving front.
    const bool volume = m_endRadius == kExplodeVolume;
    for (std::uint64_t j = 0; j < ticks; ++j) {
        for (int k = 0; k < 4; ++k) {
            float d[3];
            float reach;
            if (volume) {
                reach = std::sqrt(DrawUnit()) * m_startRadius;
                puff_direction(m_threeD, d);
            } else {
                // Each tick gets its own moment within the step, so a long step still spreads its
                // puffs along the front. With m_elapsed 0.3, dt 0.2, interval 0.1 and duration
                // 0.5, two ticks get progress 0.2 and 0.4; from radius 0 to 5 the front is at 1
                // and 2.
                const double progress = (m_elapsed - dt + static_cast<double>(j) * m_interval) / m_duration;
                const float rho = (m_endRadius - m_startRadius) * static_cast<float>(progress) + m_startRadius;
                puff_direction(m_threeD, d);
                reach = rho * (1.2f - 0.40000004f * DrawUnit());
            }
            const float at[3] = {m_centre[0] + reach * d[0], m_centre[1] + reach * d[1], m_centre[2] + reach * d[2]};
            Puff(at);
        }
    }
    // A duration shorter than the interval would otherwise end the effect before its first tick,
    // with nothing shown.
    return m_puffsMade == 0 || m_duration > m_elapsed;
}

} // namespace efEffect

efEffect::CSmoke* SpawnSmokeColumn(const float* position, std::uint32_t colour, float size)
{
    auto* smoke = new efEffect::CSmoke(position, size, colour, nullptr, 0.012, 1.0f, 0.0f);
    // Starts a third of the way through the 0.6 s, so the ring opens at a third of its size and
    // puffs are emitted for about 0.4 s.
    smoke->m_elapsed = 0.2;
    return smoke;
}

bool SpawnSmokeCloud2(const float* position, std::uint32_t colour, float size, const float* velocity,
                      double startTime)
{
    const float raised[3] = {position[0], position[1] + 0.25f * size, position[2]};
    auto* smoke = new efEffect::CSmoke(raised, size, colour, velocity, 0.015, 1.0f, 0.0f);
    // A start time of 0.6 or more leaves no emission period: the effect ends at its next update.
    smoke->m_elapsed = startTime;
    return true;
}

void SpawnExplosion(const float* position, std::uint32_t colour, float size)
{
    SpawnTubeEffectEx(position, 0x506464C8u, 2.4f * size, 0x64C85032u, 0, 1.0f, 0.6);
    // A second identical tube follows 0.07 s behind the first.
    if (CEffectModel* second = SpawnTubeEffectEx(position, 0x506464C8u, 2.4f * size, 0x64C85032u, 0, 1.0f, 0.6))
        second->m_elapsed = -0.07;
    const float raised[3] = {position[0], position[1] + 0.125f * size, position[2]};
    for (int i = 0; i < 2; ++i) {
        auto* smoke = new efEffect::CSmoke(raised, 1.2f * size, 0x78F0F0F0u, nullptr, 0.012, 1.0f, 0.0f);
        smoke->m_elapsed = 0.2;
    }
    // Puffs stay between 3.8 and 6.5: size 4 would give 2.8 and is raised to 3.8, size 8 gives
    // 5.6, and size 10 is cut from 7 to 6.5.
    const float puff = std::clamp(0.7f * size, 3.8f, 6.5f);
    // The duration grows with size up to 0.8 s: size 4 lasts 0.4 s, size 8 and above the maximum.
    // At size 0 it is zero and no puffs are made.
    new efEffect::CExplode(position, puff, 0.0f, size, false, colour, -1, false,
                           std::min(0.800000011920929, 0.1 * static_cast<double>(size)));
    PlayEffectSound(L"ef060", 100, 0.0);
    PlayEffectSound(L"ef061", 100, 0.0);
}
