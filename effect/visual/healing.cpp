// Healing spirals and point cures.
#include "effect/visual/healing.h"

#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Equals 0.7 / 1.5: the helix of CHeal lasts 0.7 s, and the crosses here get an m_timeScale of
// 1.5.
constexpr double kSpiralTime = 0.4666667;
// The value is pi / 4, or 45 degrees, which is an eighth of a full circle.
constexpr float kQuarterTurn = 0.7853982f;

} // namespace

namespace efEffect {

// Ten flashes in one run: 1 at t = 0.05, 0.15 and so on, 0 at t = 0, 0.1, 0.2. It is back at about
// 0 when t reaches 1, so a cross vanishes without a separate fade.
float EaseBlink(double t) { return static_cast<float>(std::fabs(std::sin(static_cast<double>(31.415928f) * t))); }

// Wide spirals get larger crosses: up to a radius of 3 the scale is used as given, and each
// further 6 adds it once more. Radius 9 with scale 1 gives (6 / 6 + 1) x 1 = 2. The colour's top
// byte becomes the strength and is removed from m_colour, so crosses start at alpha 0.
CHealing::CHealing(const float* position, float scale, std::uint32_t colour, int twinkleCount, float flashSize,
                   float radius, float height)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_radius(radius), m_height(height),
      m_particleScale((std::max(radius - 3.0f, 0.0f) / 6.0f + 1.0f) * scale), m_colour(colour & 0x00FFFFFFu),
      m_strength(static_cast<std::int32_t>(colour >> 24)), m_twinkleCount(twinkleCount), m_flashSize(flashSize)
{
    std::memcpy(m_position, position, sizeof m_position);
    for (const wchar_t* name : {L"cross_00", L"cross_01", L"circle_01"})
        m_resources.AddTexture(name);
    PlayEffectSound(L"ef071", 100, 0.0);
}

void CHealing::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

// Affects crosses made from now on, because each one fixes its peak when it is built. The value is
// stored as given and clamped in Cross.
void CHealing::SetAlpha(int alpha) { m_strength = alpha; }

// drop is only tested for null; its coordinates are not read, and a falling cross moves down from
// at. Returns null if the cross was not adopted, so a caller that wants to move it must check.
CBillboard* CHealing::Cross(const float* at, const float* drop)
{
    const float size = (0.4f + 0.6f * DrawUnit()) * m_particleScale;
    const double life = static_cast<double>(0.5f + 0.3f * DrawUnit()) * 2.0;
    // A spiral cross sinks by 1 to 2 over its life.
    const float fall = drop ? 1.0f + DrawUnit() : 0.0f;
    const float angle = kTwoPi * DrawUnit();
    const float spin = kTwoPi - kPi * DrawUnit();
    const float sign = (xorshift128_next() & 1u) ? -1.0f : 1.0f;
    const std::uint32_t level = xorshift128_next() % 127 + 128;
    // The clamp keeps a strength outside 0..255 from wrapping in the unsigned product. Strength
    // 200 with level 254 gives 50800 / 255 = 199, a peak of about 0.78.
    const float peak = static_cast<float>(level * static_cast<std::uint32_t>(std::clamp(m_strength, 0, 255)) / 255) /
                       255.0f;
    BillboardParams p = Params(at, size, size, m_colour, angle);
    auto* cross = new CBillboard(&p, 5, life);
    cross->m_timeScale = 1.5;
    if (!AdoptChild(cross, L"cross_00"))
        return nullptr;
    if (drop) {
        const float to[3] = {at[0], at[1] - fall, at[2]};
        MoveTo(cross, EaseSquare, to);
    }
    // The target is the starting angle plus or minus half to a full turn, so crosses spin both
    // ways.
    const float turned = angle + spin * sign;
    cross->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    cross->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseBlink, &peak, 1);
    return cross;
}

// Runs the spiral, then the burst and flash once at kSpiralTime, then the twinkles on their own
// timer. It returns false at strength 0, after the burst if no twinkles were asked for, or with
// the last twinkle.
bool CHealing::Update(double dt)
{
    if (m_strength == 0)
        return false;
    const double e = m_elapsed;
    const float* p = m_position;
    // A timer still at 0 means the twinkles have not begun; once it runs, no more spiral crosses
    // are made.
    if (m_twinkleTimer == 0.0) {
        const std::uint64_t ticks = Every(0.006666667, dt);
        for (std::uint64_t j = 0; j < ticks; ++j) {
            // Gives each tick its own moment within the frame. With e = 0.10 and dt = 0.02 the
            // ticks fall at 0.08, 0.0867 and 0.0933.
            const double t = (e - dt) + static_cast<double>(j) / 150.0;
            const float d = static_cast<float>(std::min(t, kSpiralTime) / kSpiralTime);
            const float theta = 12.566371f * d;
            // The fourth root keeps the column wide until near the top. Flooring at 0 protects
            // pow, which gives NaN for a negative base with this exponent.
            const float r = static_cast<float>(std::pow(static_cast<double>(std::max(0.0f, 1.0f - d)), 0.25)) * m_radius;
            const float c[3] = {p[0], p[1] + d * m_height, p[2]};
            for (float side : {-1.0f, 1.0f}) {
                const float at[3] = {c[0] + side * Cos(theta) * r, c[1], c[2] + side * Sin(theta) * r};
                Cross(at, at);
            }
        }
    }
    if (OnceAt(kSpiralTime, dt)) {
        const float top[3] = {p[0], p[1] + m_height, p[2]};
        for (int i = 0; i < 32; ++i) {
            CBillboard* cross = Cross(top, nullptr);
            if (!cross)
                continue;
            const float a = kTwoPi * DrawTurn();
            // One draw scales both horizontal parts, so the speed along the angle a is at most
            // m_radius.
            const float w = DrawUnit() * m_radius;
            const float velocity[3] = {Cos(a) * w, 3.0f * DrawUnit() + 5.0f, Sin(a) * w};
            const float gravity[3] = {0.0f, -10.0f, 0.0f};
            Ballistic(cross, EaseLinear, velocity, gravity);
        }
        // Without twinkles the effect ends here, before the flash and its sound.
        if (m_twinkleCount <= 0)
            return false;
        if (m_flashSize > 0.0f) {
            const float middle[3] = {p[0], p[1] + 0.5f * m_height, p[2]};
            SpawnCrossCircle(middle, m_colour | 0xFF000000u, 0.8333333, m_flashSize, kQuarterTurn, 0, 0.0);
            PlayEffectSound(L"ef112", 100, 0.0);
        } else {
            PlayEffectSound(L"ef108", 100, 0.0);
        }
    }
    // Also reached in the update that made the burst, so the twinkle timer starts without losing a
    // frame.
    if (m_twinkleCount > 0 && e >= kSpiralTime) {
        const double before = m_twinkleTimer;
        m_twinkleTimer += dt;
        // Counts on m_twinkleTimer rather than m_elapsed, so the 0.05 s steps are measured from
        // the start of the twinkles.
        const std::uint64_t ticks = EveryCount(0.05, m_twinkleTimer, m_twinkleTimer - before);
        for (std::uint64_t k = 0; k < ticks; ++k) {
            for (float kind : {2.6f, 4.0f}) {
                float d[3];
                RandomDirection(d);
                const float reach = (0.7f + 0.8f * DrawUnit()) * m_radius;
                const float at[3] = {p[0] + d[0] * reach, p[1] + 0.5f * m_height + d[1] * reach, p[2] + d[2] * reach};
                // Between 2/3 and 1 s.
                const double life = (0.5 * Random01() + 1.0) / 1.5;
                SpawnCrossCircle(at, m_colour | 0xFF000000u, life, kind * (0.8f + 0.4f * DrawUnit()) * m_particleScale,
                                 kQuarterTurn, 0, 0.0);
            }
            // Counts pairs, not single flashes: a twinkle count of 6 makes twelve cross circles.
            if (++m_twinklesDone >= m_twinkleCount)
                return false;
        }
    }
    return true;
}

CPointCure::CPointCure(const float* position, std::uint32_t colour, bool full, float flashScale, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_colour(colour), m_full(full), m_flashScale(flashScale)
{
    std::memcpy(m_position, position, sizeof m_position);
    PlayEffectSound(L"ef70z", 100, 0.0);
}

void CPointCure::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

// Changes the colour used by later whirls and by the burst. An alpha of 0 does not end this
// effect, unlike CHealing.
void CPointCure::SetAlpha(int alpha) { m_colour = WithAlpha(m_colour, static_cast<std::uint32_t>(alpha)); }

void CPointCure::Burst()
{
    const float* p = m_position;
    const float s = m_size;
    for (int i = 0; i < 32; ++i) {
        const float size = (0.03f + 0.07f * DrawUnit()) * s;
        const double life = 0.6 + static_cast<double>(0.0999999642f * DrawUnit());
        // Balls take half of the colour's alpha, so 200 becomes 100.
        CBillboard* ball =
            SpawnChildBillboard(5, Params(p, size, size, WithAlpha(m_colour, (m_colour >> 24) / 2)), life, L"ball_03");
        if (!ball)
            continue;
        // Between 0.7 and 1.5 times the size, so the balls end in a shell and leave the middle to
        // the flash.
        const float reach = 1.5f * s - 0.8f * s * DrawUnit();
        float d[3];
        RandomDirection(d);
        const float to[3] = {p[0] + d[0] * reach, p[1] + d[1] * reach, p[2] + d[2] * reach};
        MoveTo(ball, EaseSqrt, to);
        Fade(ball, 0.1f, 0.7f);
    }
    const float flash = 2.0f * s * m_flashScale;
    // The first cross is tilted by 45 degrees; the upright second one, angle 0, is added for a
    // full cure only.
    for (float angle : {kQuarterTurn, 0.0f}) {
        if (angle == 0.0f && !m_full)
            break;
        CBillboard* cross = SpawnChildBillboard(5, Params(p, 0.0f, 0.0f, WithAlpha(m_colour, 255), angle), 0.7, L"cross_01");
        if (!cross)
            continue;
        Grow(cross, EaseSinHalf, flash, flash);
        Fade(cross, 0.1f, 0.6f);
        cross->m_zEnable = false;
    }
    // A partial cure stops here with its own sound; a full one goes on to the ring, which is 2.5
    // to the cross's 2 in width.
    if (!m_full) {
        PlayEffectSound(L"ef228", 100, 0.1);
        return;
    }
    if (CBillboard* ring = SpawnChildBillboard(5, Params(p, 0.0f, 0.0f, m_colour), 0.7, L"circle_30")) {
        const float wide = 2.5f * s * m_flashScale;
        Grow(ring, EaseSqrt, wide, wide);
        Fade(ring, 0.0f, 0.7f);
        ring->m_zEnable = false;
    }
    PlayEffectSound(L"ef014", 100, 0.1);
}

// Whirls start during the first 0.3 s, nothing new starts until 0.4 s, then the burst ends the
// effect. A whirl lives 0.5 s, so late ones are still turning during the burst.
bool CPointCure::Update(double dt)
{
    if (m_elapsed < 0.3) {
        const std::uint64_t ticks = Every(0.03, dt);
        const float up[3] = {0, 1, 0};
        for (std::uint64_t i = 0; i < ticks; ++i) {
            BillboardParams bp = Params(m_position, 0.0f, 0.0f, m_colour);
            auto* whirl = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&bp, 5, false, up, 0, 0.5), L"wind_00"));
            if (!whirl)
                continue;
            Grow(whirl, EaseLinear, 1.4f * m_size, 1.4f * m_size);
            whirl->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &kTwoPi, 1);
            Fade(whirl, 0.1f, 0.8f);
            // Replaces the upward axis from the constructor, so each whirl is tilted its own way.
            RandomDirection(whirl->m_axis);
            whirl->m_alignToAxis = true;
        }
    }
    if (OnceAt(0.4, dt)) {
        Burst();
        return false;
    }
    return true;
}

} // namespace efEffect

// For size 3 the column has radius 3 and height 6, the flash is 10.8 and the crosses keep scale 1.
// Only beyond size 3 do the crosses grow. The colour's alpha 0xC8 gives a strength of 200.
efEffect::CHealing* SpawnHealingSpiral(const float* position, float size)
{
    return new efEffect::CHealing(position, 1.0f, 0xC8643296u, 6, 3.6f * size, size, 2.0f * size);
}
