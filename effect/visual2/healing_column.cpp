// Healing columns.
#include "effect/visual2/healing_column.h"

#include "effect_engine/primitive.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/healing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

namespace {

// Builds healing effects out of short-lived crosses, streaks and flashes. CAreaHealing works as an
// emitter: while its clock is below kCrossTime, Update calls Cross for each tick, then it sets off
// one flash or sound in the step that reaches that time, and afterwards scatters flash pairs on a
// second timer until their limit ends the effect. Position and alpha are read afresh for each new
// cross, so the setters act on later ones. The free functions create their effects and keep no
// pointer to them.
constexpr double kCrossTime = 7.0 / 15.0;
// Pi / 4, that is 45 degrees, used as the angle of the cross flashes.
constexpr float kQuarterTurn = 0.7853982f;

} // namespace

// Crosses keep the plain scale up to a radius of 3 and grow beyond it: radius 9 gives 6 / 6 + 1,
// twice the scale.
CAreaHealing::CAreaHealing(const float* position, float scale, std::uint32_t, int, float flashSize, float radius,
                           float height)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_radius(radius), m_height(height),
      m_crossSize((std::max(0.0f, radius - 3.0f) / 6.0f + 1.0f) * scale), m_flashSize(flashSize)
{
    std::memcpy(m_position, position, sizeof m_position);
    for (const wchar_t* name : {L"cross_00", L"cross_01", L"circle_01"})
        m_resources.AddTexture(name);
    // m_sound is still at its default of true here, so clearing it after construction silences
    // just the later flash sounds.
    if (m_sound)
        PlayEffectSound(L"ef071", 100, 0.0);
}

void CAreaHealing::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

void CAreaHealing::SetAlpha(int alpha) { m_alpha = alpha; }

// Makes one cross in the lower half of the column and sends it upwards while it turns and blinks.
// If the engine refuses it, nothing further is set on it.
void CAreaHealing::Cross()
{
    const float a = m_radius, b = m_height;
    const double life = 1.0 + 0.6 * static_cast<double>(DrawUnit());
    const float z = (0.4f + 0.6f * DrawUnit()) * m_crossSize;
    const float phi = kTwoPi * DrawUnit();
    const float th = kTwoPi * DrawTurn();
    // The square root spreads the crosses evenly over the disc's area; a plain draw would crowd
    // them at the centre.
    const float rho = std::sqrt(DrawUnit());
    float s[3] = {m_position[0] + rho * a * Cos(th), m_position[1], m_position[2] + rho * a * Sin(th)};
    s[1] += DrawUnit() * b / 2.0f;
    BillboardParams p = Params(s, z, z, m_colour, phi);
    auto* cross = new CBillboard(&p, 5, life);
    if (!AdoptChild(cross, L"cross_00"))
        return;
    // The climb is between half and the whole of the height, from a start in the lower half. With
    // height 4 a cross starts 0 to 2 up and ends 2 to 6 up, so some leave the column at the top.
    const float top[3] = {s[0], s[1] + b / 2.0f + DrawUnit() * b / 2.0f, s[2]};
    MoveTo(cross, EaseSquare, top);
    // Between half a turn and a full turn, with the direction taken from one random bit.
    const float spin = kTwoPi - kPi * DrawUnit();
    const float g = (xorshift128_next() & 1u) ? -1.0f : 1.0f;
    const float turned = phi + g * spin;
    cross->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    const std::uint32_t x = xorshift128_next();
    const auto level = static_cast<std::int64_t>(x % 127 + 128);
    // The level is 128 to 254, scaled by the clamped alpha in whole numbers. At the default 200
    // the peak runs from 100 / 255 to 199 / 255.
    const float peak = static_cast<float>(level * std::clamp(m_alpha, 0, 255) / 255) / 255.0f;
    cross->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseBlink, &peak, 1);
    // m_colour has no alpha byte, so the cross begins transparent and becomes visible through the
    // alpha tween.
    cross->m_current.color = m_colour;
    cross->m_timeScale = 1.5;
}

bool CAreaHealing::Update(double dt)
{
    const double e = m_elapsed;
    const float* p = m_position;
    // Tests the start of the step, so the step that crosses 7/15 s still emits its crosses.
    if (e - dt < kCrossTime) {
        // Two crosses per 1/150 s tick make 300 a second whatever the frame rate, about 140 in the
        // whole phase.
        const std::uint64_t n = Every(1.0 / 150.0, dt);
        for (std::uint64_t i = 0; i < 2 * n; ++i)
            Cross();
    }
    if (OnceAt(kCrossTime, dt)) {
        if (m_flashLimit == 0)
            return false;
        if (m_flashSize > 0.0f) {
            const float middle[3] = {p[0], p[1] + m_height / 2.0f, p[2]};
            // The flashes are forced opaque, so SetAlpha does not dim them.
            SpawnCrossCircle(middle, 0xFF000000u | m_colour, 5.0 / 6.0, m_flashSize, kQuarterTurn, 0, 0.0);
            if (m_sound)
                PlayEffectSound(L"ef112", 100, 0.0);
        } else if (m_sound) {
            PlayEffectSound(L"ef108", 100, 0.0);
        }
    }
    if (e >= kCrossTime) {
        const double before = m_flashTimer;
        m_flashTimer += dt;
        // Flash ticks are counted on their own timer, which starts with the step that reaches
        // kCrossTime; six ticks take about 0.3 s.
        const std::uint64_t ticks = EveryCount(0.05, m_flashTimer, m_flashTimer - before);
        for (std::uint64_t k = 0; k < ticks; ++k) {
            for (const float d : {2.6f, 4.0f}) {
                const double life = (1.0 + 0.5 * Random01()) / 1.5;
                const float th = kTwoPi * DrawTurn();
                // The ring reaches from 0.6 to 1.3 of the radius, so some flashes fall outside the
                // column.
                const float r = (0.6f + 0.7f * DrawUnit()) * m_radius;
                const float size = (0.8f + 0.4f * DrawUnit()) * d * m_crossSize;
                const float at[3] = {p[0] + r * Cos(th), p[1] + m_height / 2.0f, p[2] + r * Sin(th)};
                SpawnCrossCircle(at, 0xFF000000u | m_colour, life, size, kQuarterTurn, 0, 0.0);
            }
            // The test sits inside the loop so that a long step holding several ticks cannot
            // overshoot the limit.
            if (++m_flashes >= m_flashLimit)
                return false;
        }
    }
    return true;
}

} // namespace efEffect

void SpawnHealingColumnBlue(const float* position, float scale, float height)
{
    new efEffect::CHealing(position, 0.9f, 0xC86464C8u, 0, 0.0f, scale, height);
}

void SpawnHealingColumnViolet(const float* position, float scale, float height)
{
    new efEffect::CHealing(position, 0.9f, 0xC8A050F0u, 0, 0.0f, scale, height);
}

void SpawnAreaHealing(const float* position, float scale, float height)
{
    // The caller's scale becomes the radius, while the cross scale stays 1. A scale of 9 gives
    // crosses of size 2 and a flash of 10.8.
    new efEffect::CAreaHealing(position, 1.0f, 0xC86464C8u, 0, 1.2f * scale, scale, height);
}

void SpawnHealingRain(const float* position, float scale, float height)
{
    using namespace efEffect;
    using namespace efEffect::kit;
    const float* p = position;
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 40; ++i) {
        const float th = kTwoPi * DrawTurn();
        const float r = std::sqrt(DrawUnit()) * scale * 1.3f;
        const float q[3] = {p[0] + r * Cos(th), p[1], p[2] + r * Sin(th)};
        const float h = (1.4f + 0.35f * DrawUnit()) * height;
        const float w = (0.02f + 0.02f * DrawUnit()) * scale * 3.0f;
        const float top[3] = {q[0], q[1] + h, q[2]};
        BillboardParams bp = Params(top, w, w, 0xC8FFFFFFu);
        auto* streak = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&bp, 5, true, kUp, 0, 1.6), L"ball_02"));
        if (!streak)
            continue;
        // Each streak is born 1.4 to 1.75 heights above its ground point q and falls straight down
        // to it.
        MoveTo(streak, EaseLinear, q);
        Fade(streak, 0.1f, 0.9f);
        streak->m_faceCamera = true;
        streak->m_elapsed = -0.02 * i;
    }
    for (int i = 0; i < 40; ++i) {
        const float th = kTwoPi * DrawTurn();
        const float r = std::sqrt(DrawUnit()) * scale * 1.3f;
        const float q[3] = {p[0] + r * Cos(th), p[1], p[2] + r * Sin(th)};
        const float h = 1.4f + 0.35f * DrawUnit();
        // The crosses do not move; the falling look comes from later ones appearing lower. The
        // factor before h is 0.8 to 1.2 for i = 0 and about 0.2 to 0.6 for i = 39, whose start is
        // 0.78 s late.
        const float y = (1.0f - 0.6f * static_cast<float>(i) / 40.0f + 0.4f * DrawUnit() - 0.2f) * h * height;
        const float at[3] = {q[0], q[1] + y, q[2]};
        const float size = (0.15f + 0.15f * DrawUnit()) * scale;
        CBillboard* cross = SpawnChildBillboard(5, Params(at, size, size, 0xFFFFFFFFu, 0.7853982f), 0.3, L"cross_01");
        if (!cross)
            continue;
        Fade(cross, 0.4f, 0.6f);
        cross->m_zEnable = false;
        cross->m_elapsed = -0.02 * i;
    }
    SpawnHealingColumnViolet(position, scale, height);
}
