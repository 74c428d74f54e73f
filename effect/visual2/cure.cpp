// The status cure sparkle.
#include "effect/visual2/cure.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/builder_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace efEffect {

// Emits pairs of a cross and a glow ball at random places around a point for a fraction of a
// second. The constructor loads both textures and plays the sound, Update decides how many pairs
// are due, and Sparkle places one sprite and sets its tweens. The spread chooses between a
// ball-shaped cloud and a wide disc. SpawnCureShower runs its falling streaks first and delays a
// cure with a wide spread to follow them.
CCureBadStatus::CCureBadStatus(float size, const float* point, std::uint32_t colour, float spread)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_quarter(size / 4.0f), m_spread(spread), m_colour(colour),
      m_tinted((colour & 0x00FFFFFFu) != 0)
{
    std::memcpy(m_point, point, sizeof m_point);
    m_resources.AddTexture(L"ball_03");
    m_resources.AddTexture(L"cross_00");
    PlayEffectSound(L"ef109", 100, 0.0);
}

void CCureBadStatus::Sparkle(const wchar_t* texture, float size, double lifetime)
{
    // S is the full size again, as m_quarter holds a fourth of it.
    const float S = 4.0f * m_quarter, k = m_spread;
    float o[3];
    // Above 1 the spread is a disc radius and S only limits the height. Otherwise points fill a
    // ball of radius S, and the spread itself is not used.
    if (k > 1.0f) {
        const float phi = kTwoPi * DrawTurn();
        // The square root keeps the density even over the disc's area.
        const float rho = k * std::sqrt(DrawTurn());
        const float h = DrawUnit();
        const float g = DrawTurn();
        o[0] = rho * Cos(phi);
        o[1] = S * h * std::sqrt(g);
        o[2] = rho * Sin(phi);
    } else {
        float d[3];
        RandomDirection(d);
        const float r = S * std::sqrt(DrawTurn());
        for (int i = 0; i < 3; ++i)
            o[i] = r * d[i];
    }
    const float at[3] = {m_point[0] + o[0], m_point[1] + o[1] + 0.7f * S, m_point[2] + o[2]};
    const BillboardParams p = Params(at, size, size, m_colour);
    auto* sparkle = new CBBAfter(&p, m_tinted ? 5 : 2, lifetime);
    sparkle->m_afterLifetime = lifetime;
    // After a refusal the sparkle is not touched again. The typed pointer is kept because
    // m_afterInterval belongs to CBBAfter.
    if (!AdoptChild(sparkle, texture))
        return;
    const float top[3] = {at[0], at[1] + (4.0f + 2.0f * DrawUnit()) * m_quarter, at[2]};
    MoveTo(sparkle, EaseSquare, top);
    const float spin = 3.0f * kTwoPi;
    sparkle->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseSquare, &spin, 1);
    sparkle->m_afterInterval = 1.0 / 17.0;
    Fade(sparkle, 0.2f, 0.7f);
    sparkle->m_zEnable = false;
}

bool CCureBadStatus::Update(double dt)
{
    // All times here are divided by 1.7, so the interval is about 0.0235 s and the effect lasts
    // about 0.41 s. That makes some 17 events, or three times as many for a wide spread.
    const std::uint64_t events = Every(0.04 / 1.7, dt) * (m_spread > 1.0f ? 3u : 1u);
    for (std::uint64_t n = 0; n < events; ++n) {
        const double life = (0.4 + 0.2 * Random01()) / 1.7;
        // One draw serves both sprites, so the ball is always a quarter of its cross's size,
        // though each lands at its own place.
        const float s = (0.5f + 0.2f * DrawUnit()) * m_quarter;
        Sparkle(L"cross_00", 2.0f * s, life);
        Sparkle(L"ball_03", 0.5f * s, life);
    }
    return 0.7 / 1.7 > m_elapsed;
}

} // namespace efEffect

// A spread of exactly 1 takes the ball-shaped layout, since the test is for more than 1.
void SpawnCureBadStatus(const float* point, float scale) { new efEffect::CCureBadStatus(scale, point, 0x78FFFFFFu, 1.0f); }

void SpawnCureShower(const float* point, float scale)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    const float s = scale;
    const EffectColor full = EffectColor::FromARGB(0xC86464C8u);
    for (int i = 0; i < 60; ++i) {
        const float phi = kTwoPi * efEffect::DrawTurn();
        const float r = std::sqrt(efEffect::DrawUnit()) * s;
        const float ground[3] = {point[0] + r * Cos(phi), point[1], point[2] + r * Sin(phi)};
        const float h = (1.2f + 0.3f * efEffect::DrawUnit()) * s;
        const float w = (0.02f + 0.02f * efEffect::DrawUnit()) * s;
        const float top[3] = {ground[0], ground[1] + h, ground[2]};
        const BillboardParams p = Params(top, w, 2.0f * w, 0x786464C8u);
        auto* streak = static_cast<CPrimitive*>(
            efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, 0.7), L"ball_02"));
        if (!streak)
            continue;
        // Streaks are created at the top and moved down to the disc.
        MoveTo(streak, EaseSquare, ground);
        Grow(streak, EaseLinear, 3.0f * w, 12.0f * w);
        streak->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLinear, &full.r, 4);
        Fade(streak, 0.1f, 0.7f);
        streak->m_alignToAxis = streak->m_faceCamera = true;
        // The last streak starts at 0.59 s, just before the cure at 0.6 s; a change to the count
        // or the spacing should move that delay too.
        streak->m_elapsed = -0.01 * i;
    }
    // Sparkle size is a quarter of the scale but not below 1: a scale of 8 gives 2, a scale of 2
    // gives 1. The full scale goes in as the spread.
    auto* cure = new efEffect::CCureBadStatus(std::max(1.0f, s / 4.0f), point, 0x78FFFFFFu, s);
    cure->m_elapsed = -0.6;
}
