// Failed item, blind and downpour effects.
#include "effect/visual2/status_items.h"

#include "effect_engine/effect_math.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual2/poison.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace efEffect {

// Three emitters that spawn short-lived smoke, bubbles or streaks from Update, and free functions
// that start the downpours. The constructors copy the point, so the caller's array need not
// outlive the call. Update returns false to end the effect, and each class has its own limit:
// elapsed time for the smoke, a count of bursts for the bubbles and a count of streaks for the
// downpour. What was already spawned is not tracked here.
CBatFailItem::CBatFailItem(const float* point, float spread, float rise, std::uint32_t colour,
                           std::uint32_t secondColour)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_spread(spread), m_rise(rise), m_colour(colour),
      m_secondColour(secondColour)
{
    std::memcpy(m_point, point, sizeof m_point);
}

bool CBatFailItem::Update(double dt)
{
    if (OnceAt(0.01, dt))
        PlaySounds({L"ef072", L"ef103", L"ef098"});
    const float a = m_spread, b = m_rise;
    // The count covers the whole step, so a 0.1 s step makes about five clusters and the density
    // does not depend on the frame rate.
    for (std::uint64_t n = Every(0.02, dt); n > 0; --n) {
        float d[3];
        RandomDirection(d);
        const float m = 3.0f - 2.0f * DrawUnit();
        const float g = (1.0f + DrawUnit()) * a;
        const float f = 3.0f + 2.0f * DrawUnit();
        const float o[3] = {m * a * d[0], 0.0f, m * a * d[2]};
        // With m from 1 to 3 the cluster starts 2 to 8 times a * b above the point.
        const float at[3] = {m_point[0] + o[0], m_point[1] + (m * d[1] + 5.0f) * a * b, m_point[2] + o[2]};
        // Half the horizontal offset is turned back, so puffs drift inward; for a positive rise
        // the vertical part points down.
        const float drift[3] = {-0.5f * o[0], -f * b, -0.5f * o[2]};
        SpawnSmokeTriple(at, m_colour, g, drift, 0, 0.0, 1.0);
    }
    return 1.2 > m_elapsed;
}

// Registered at once like the others (registration kind 5 takes a slot in group 16).
CBatBlind::CBatBlind(const float* point, float scale, std::uint32_t colour)
    : CFrameEffect(kEffectUpdateOnlyGroup, 5), m_scale(scale), m_colour(colour)
{
    std::memcpy(m_point, point, sizeof m_point);
}

bool CBatBlind::Update(double dt)
{
    // The first update bursts; after it, one burst in a step that crosses a tenth, however many.
    if (m_bursts > 0 && Every(0.1, dt) == 0)
        return true;
    SpawnBubbleBurst(m_point, m_colour, m_scale, 0);
    // The count goes up before the test, so the tenth burst is still made and then ends the
    // effect. With short steps that takes about 0.9 s.
    return ++m_bursts < 10;
}

CDowner::CDowner(float heightUnit, float radiusUnit, const float* point, std::uint32_t colour)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_height(heightUnit), m_radius(radiusUnit), m_colour(colour)
{
    std::memcpy(m_point, point, sizeof m_point);
    PlaySounds({L"ef064", L"ef098"});
}

void CDowner::SetPosition(const float* position) { std::memcpy(m_point, position, sizeof m_point); }

bool CDowner::Update(double dt)
{
    const float a = m_height, b = m_radius;
    // Sixty streaks at 0.015 s take about 0.9 s.
    for (std::uint64_t n = Every(0.015, dt); n > 0; --n) {
        const float w = (0.4f + 0.4f * DrawUnit()) * b;
        // Keeping t at 0.3 or more leaves the middle, where the unit stands, free of streaks.
        const float t = 0.3f + 0.7f * DrawUnit();
        const float phi = kTwoPi * DrawTurn();
        const float r = t * b;
        // With a = 3 a streak starts 9 to 10.5 above the point and ends 3 to 4.5 below it, at
        // three quarters of its starting radius, so the downpour narrows as it falls.
        const float top = (3.0f + 0.5f * DrawUnit()) * a;
        const float c = Cos(phi), s = Sin(phi);
        const float at[3] = {m_point[0] + r * c, m_point[1] + top, m_point[2] + r * s};
        const BillboardParams p = Params(at, 0.4f * w, 2.0f * w, m_colour);
        auto* streak =
            static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 2, false, nullptr, 0, 0.8), L"ball_02"));
        if (streak) {
            const float to[3] = {m_point[0] + 0.75f * r * c, m_point[1] - (1.0f + 0.5f * DrawUnit()) * a,
                                 m_point[2] + 0.75f * r * s};
            MoveTo(streak, EaseLinear, to);
            // The quad's long side is laid along its path, which slants inward. Straight down is
            // the fallback for a path without length, as when both units are 0.
            const effect_math::Vec3 fall =
                effect_math::NormalizeOr({to[0] - at[0], to[1] - at[1], to[2] - at[2]}, {0, -1, 0});
            streak->m_axis[0] = fall.x;
            streak->m_axis[1] = fall.y;
            streak->m_axis[2] = fall.z;
            streak->m_alignToAxis = streak->m_faceCamera = true;
            Fade(streak, 0.2f, 0.8f);
        }
        // Failed streaks count too, so the effect ends even if none can be made. Returning here
        // also drops what is left of a long step.
        if (++m_streaks >= 60)
            return false;
    }
    return true;
}

} // namespace efEffect

// Scale widens the downpour but leaves its height unit at 3; scale 0 still gives a radius of 1.
void SpawnDownerRed(const float* point, float scale) { new efEffect::CDowner(3.0f, scale + 1.0f, point, 0xC8C83232u); }

void SpawnDownerBlue(const float* point, float scale) { new efEffect::CDowner(3.0f, scale + 1.0f, point, 0xC8C86432u); }

void SpawnCrossSpiralDowner(const float* point, float scale)
{
    const float s = scale;
    for (int i = 0; i < 40; ++i) {
        const float f = static_cast<float>(i) / 40.0f;
        const float phi = kTwoPi * efEffect::DrawTurn();
        // The square root spreads the crosses evenly over the disc; a plain draw would crowd them
        // at the centre.
        const float r = 1.3f * s * std::sqrt(efEffect::DrawUnit());
        const float k = 3.2f + 0.8f * efEffect::DrawUnit();
        // The height factor falls from about 1 for the first cross to 0.32 for the last, give or
        // take 0.2. As each also starts 0.02 s after the one before, the sparkle moves downward.
        const float h = (1.0f - 0.7f * f - 0.2f + 0.4f * efEffect::DrawUnit()) * k * s;
        const float z = (0.15f + 0.15f * efEffect::DrawUnit()) * s;
        const float at[3] = {point[0] + r * Cos(phi), point[1] + h, point[2] + r * Sin(phi)};
        CBillboard* cross = efEffect::SpawnChildBillboard(5, Params(at, z, z, 0xB46464C8u, 0.7853982f), 0.3, L"cross_01");
        if (!cross)
            continue;
        Fade(cross, 0.4f, 0.6f);
        cross->m_zEnable = false;
        cross->m_elapsed = -0.02 * i;
    }
    // The downpour has no delay, so its streaks already fall while the crosses are still
    // appearing.
    new efEffect::CDowner(3.0f, s + 1.0f, point, 0xC86464C8u);
}
