// The fatal hit.
#include "effect/visual2/fatal_hit.h"

#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <cstring>

namespace efEffect {

CFatalHit::CFatalHit(const float* position, float length, std::uint32_t colour, float angle, float thickness)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_length(length), m_colour(colour), m_angle(angle), m_thickness(thickness)
{
    std::memcpy(m_position, position, sizeof m_position);
}

// Each interval adds one crossed pair, and m_count carries the number of pairs between updates.
// Returning false at the third pair ends the effect even in the middle of a long frame, so surplus
// intervals make no extra streaks.
bool CFatalHit::Update(double dt)
{
    for (std::uint64_t n = Every(0.04, dt); n > 0; --n) {
        for (int j = 0; j < 2; ++j) {
            // The offsets are 45 and 135 degrees, so the two streaks of a pair cross at right
            // angles whatever m_angle is.
            const float angle = m_angle + 0.7853982f + static_cast<float>(j) * 1.5707964f;
            CBillboard* streak = SpawnChildBillboard(
                5, kit::Params(m_position, 0.0f, m_length * m_thickness / 20.0f, m_colour, angle), 0.2, L"ball_03");
            if (!streak)
                continue;
            // The streak starts with no length and a small thickness, then lengthens as it thins
            // out. SpawnFatalHit at scale 1 gives length 6 and a starting thickness of 0.3.
            kit::Grow(streak, EaseLinear, m_length, 0.0f);
            kit::Fade(streak, 0.1f, 0.7f);
            streak->m_zEnable = false;
        }
        if (++m_count >= 3)
            return false;
    }
    return true;
}

} // namespace efEffect

void SpawnFatalHit(const float* point, std::uint32_t colour, float scale, std::uint32_t burstColour)
{
    const float s = 0.8f * scale;
    const float w = 2.0f * s;
    // The parts take fractions of the caller's alpha in integer steps: 200 gives 100 for the
    // rings, 160 for the hit flashes and 120 for the streaks. Dividing before multiplying means an
    // alpha below 5 makes flashes and streaks fully transparent.
    const std::uint32_t alpha = colour >> 24;
    for (int i = 0; i < 2; ++i) {
        if (CBillboard* glow = SpawnBillboard(L"ball_03", point, 0.4, w, 0x78F0F0F0u, 6))
            glow->m_elapsed = -0.05 * i;
        if (CBillboard* ring = SpawnBillboard(L"circle_11", point, 0.4, w, efEffect::kit::WithAlpha(colour, alpha >> 1), 5))
            ring->m_elapsed = -0.05 * i;
    }
    for (int i = 0; i < 2; ++i) {
        CBillboard* flash = efEffect::SpawnChildBillboard(
            5, efEffect::kit::Params(point, 0.0f, 0.0f, efEffect::kit::WithAlpha(colour, 4 * (alpha / 5))), 0.2, L"hit1");
        if (!flash)
            continue;
        efEffect::kit::Grow(flash, EaseSqrt, w, w);
        efEffect::kit::Fade(flash, 0.0f, 0.7f);
        flash->m_zEnable = false;
        flash->m_elapsed = -0.05 * i;
    }
    SpawnHitBurst(point, burstColour, 0.1f, 1.5f * s, 0, 1.0, 0.0);
    new efEffect::CFatalHit(point, 7.5f * s, efEffect::kit::WithAlpha(colour, 3 * (alpha / 5)), -0.1f, 1.0f);
    efEffect::kit::PlaySounds({L"sb021", L"sb023"});
}
