// The rotating blow.
#include "effect/visual2/rotate_blow.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/tube_kit.h"

#include <algorithm>
#include <cstring>

namespace efEffect {

using namespace kit;

// Draws the whirl of a strike in two stages. The constructor launches the one-off parts, which are
// widening tubes, flat flashes and smoke, each with its own timing and no pointer kept. Update
// then feeds in wind strokes that climb with time and, early on, a dense swirl of spark streaks.
// Both stages take their colours from the same variant flag, and both emitters work from the time
// at which the frame began.
CRotateBlow::CRotateBlow(const float* position, bool variant, double duration, float radius, float width)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_radius(radius), m_width(width),
      m_colour(variant ? 0xC83232C8u : 0xC8C83232u), m_variant(variant)
{
    std::memcpy(m_position, position, sizeof m_position);
    for (int i = 0; i < 2; ++i) {
        // The tube starts with no width and its final height, so the scale tween below only opens
        // it outwards.
        TubeSpec spec{m_position, {0.0f, 0.15f * width, 0.0f}, 0.0f, m_colour, {0.0f, 0.01f, 6.0f, 1.0f}, 32, 1.2f,
                      0.65f, L"effect01", 0.6};
        spec.keepBare = true;
        CEffectModel* tube = MakeTube(spec);
        if (!tube)
            continue;
        const float wide[3] = {1.2f * width, 0.15f * width, 1.2f * width};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, wide, 3);
        TubeFade(*tube, 0.0f, 0.35f);
        const float rate = (i == 0 ? 0.3f : -0.3f) * kPi;
        // This is a velocity, not an end angle as in SpawnSpinTube; the sign flips with i so the
        // two tubes turn against each other.
        tube->m_tweens[kModelTweenAngle].Set(TweenVelocityFloat, EaseLinear, &rate, 1);
        tube->m_start.firstColor |= 0xFF000000u;
        tube->m_start.lastColor = WithAlpha(tube->m_start.lastColor, 50);
    }
    const float low[3] = {m_position[0], m_position[1] + 0.1f, m_position[2]};
    for (int i = 0; i < 2; ++i)
        if (CEffectModel* flash = SpawnTubeEffectEx(low, variant ? 0x644B4BDCu : 0x64DC4B4Bu, 8.0f * radius,
                                                    variant ? 0x64644B96u : 0x64964B64u, 0, 0.3f, 0.5))
            flash->m_elapsed = -0.05 * i;
    const float puff[3] = {m_position[0], m_position[1] + 0.8f * radius, m_position[2]};
    auto* smoke = new CSmoke(puff, 4.0f * radius, 0x50DCDCDCu, nullptr, 0.012, 1.0f, 0.0f);
    // A positive elapsed time skips ahead: the smoke begins 0.2 s into its life, where the flashes
    // use a negative value to wait.
    smoke->m_elapsed = 0.2;
}

bool CRotateBlow::Update(double dt)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    const double prev = m_elapsed - dt;
    if (m_elapsed != 0.0) {
        const std::uint64_t ticks = Every(0.025, dt);
        for (std::uint64_t e = 0; e < ticks; ++e) {
            // Each tick gets its own moment within the frame, so a slow frame spreads its strokes
            // up the spiral instead of stacking them at one height. With duration 0.9, prev 0.44
            // and e = 1, f is 0.465 / 0.9, about 0.52. The clamp keeps the height in range when a
            // frame overshoots.
            const double f = std::clamp((static_cast<double>(e) * 0.025 + prev) / m_duration, 0.0, 1.0);
            const std::uint32_t h = xorshift128_next();
            const double life = Random01() * 0.15 + 0.35;
            const float size = (DrawUnit() * 0.90000004f + 0.8f) * m_width;
            const float angle = DrawUnit() * kTwoPi;
            const float at[3] = {m_position[0], m_position[1] + 1.0f + 2.0f * m_width * static_cast<float>(f),
                                 m_position[2]};
            SpawnWindPrimitive(at, size, 0.0f, angle, (100 + h % 50) << 24 | 0xFFFFFFu, kUp, life);
        }
    }
    // The test uses the frame's start, so a frame that straddles the halfway point still emits its
    // full count. It stands outside the zero check above, so sparks are not held back on the first
    // update.
    if (prev < 0.5 * m_duration) {
        for (std::uint64_t n = Every(0.01, dt); n > 0; --n) {
            const double life = Random01() * 0.05 + 0.3;
            const float v = (DrawUnit() * 0.99999988f + 1.6f) * 1.6f;
            const float u = DrawUnit();
            // Squaring favours small values, and m drives both length and angle, so streaks that
            // lean more are shorter. For u = 0.5, m is 0.25: length is scaled by 0.9 and the angle
            // is 0.05 pi, 9 degrees either way.
            const float m = u * u;
            const float length = (1.0f - 0.39999998f * m) * v * 0.7f * m_radius;
            const float thickness = (DrawUnit() * 0.018f + 0.002f) * length;
            const std::uint32_t w = xorshift128_next();
            const std::uint32_t s = xorshift128_next();
            // Alpha runs from 160 to 239 and so fits the top byte when shifted.
            const std::uint32_t alpha = 160 + w % 80;
            const float sign = (s & 1u) ? -1.0f : 1.0f;
            const float pivot = DrawUnit() * 0.5f + 2.7f;
            SpawnSparkRay(m_position, alpha << 24 | (m_variant ? 0x4641C8u : 0xC84146u), life, length, thickness,
                          sign * 0.2f * kPi * m, pivot);
        }
    }
    // With 0.9 s this ends at 0.6 s, matching the fixed 0.6 s given to the tubes. The climb
    // therefore stops at about two thirds of its range in ordinary frames.
    return m_duration - 0.3 > m_elapsed;
}

} // namespace efEffect

void SpawnRotateBlow(const float* position, float scale)
{
    for (int i = 0; i < 2; ++i)
        if (CPrimitive* ring = SpawnPrimitive(L"circle_11", position, 0.4, 3.75f * scale, 0x646464C8u, nullptr))
            ring->m_elapsed = -0.08 * i;
    SpawnPrimitive(L"circle_04", position, 0.4, 7.5f * scale, 0x64FFFFFFu, nullptr);
    new efEffect::CRotateBlow(position, true, 0.9, scale / 3.0f, scale);
    efEffect::kit::PlaySounds({L"ef909", L"ef933", L"ef044", L"ef703", L"ef061", L"ef810"});
    PlayEffectSound(L"ef810", 100, 0.3);
}
