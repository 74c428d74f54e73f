// Reppa wind blades and burst.
#include "effect/visual2/reppa.h"

#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual2/knife_flash.h"
#include "effect/visual2/spark_ball.h"

#include <cstring>

using namespace efEffect::kit;

namespace efEffect {

// Wind-blade strikes in three parts: the flying blades, the layered impact where they land, and a
// class that fires one delayed knife burst. The free functions build short-lived children and keep
// no pointer to them. CReppa starts its clock at minus the delay, bursts in its first update and
// ends there; it copies the point because the caller's array may be gone by then. SpawnReppaStrike
// ties blade and impact together through one shared time.
CReppa::CReppa(const float* point, float size, double startDelay) : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
{
    std::memcpy(m_point, point, sizeof m_point);
    m_elapsed = -startDelay;
}

bool CReppa::Update(double)
{
    SpawnKnifeBurst(m_point, m_size, {L"ef933", L"ef044", L"ef703", L"sb020"});
    return false;
}

} // namespace efEffect

void SpawnWindBlades(const float* from, const float* to, float size, bool first, bool second, int count,
                     double lifetime)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    const std::uint32_t colour = second ? 0xC8969632u : first ? 0xC86464C8u : 0xC8C86496u;
    for (int i = 0; i < count; ++i) {
        const BillboardParams p = Params(from, size, size, colour, kPi);
        auto* blade = static_cast<CPrimitive*>(
            efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, lifetime), L"wind_00"));
        if (!blade)
            continue;
        // The blade starts at angle pi and ends at -5 pi, so it makes 6 pi, three full turns, on
        // its way.
        const float turn = -5.0f * kPi;
        blade->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
        MoveTo(blade, EaseLinear, to);
        const float radius[2] = {0.5f, 0.5f};
        blade->m_tweens[kTweenPivot].Set(TweenPolarPivot, EaseLinear, radius, 2);
        Fade(blade, 0.1f, 0.9f);
        blade->m_zEnable = false;
        // A negative clock is a start delay: blade 3 sets off 0.3 s after blade 0.
        blade->m_elapsed = -0.1 * i;
    }
    PlayEffectSound(L"ef907", 100, 0.0);
}

void SpawnReppaImpact(const float* point, bool blue, float size, bool sparkMode, double delay)
{
    const float s = size;
    // Spark mode replaces the whole layered impact and returns early, so the blue flag has no
    // effect on it.
    if (sparkMode) {
        SpawnSparkBallBurst(point, true, s, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f, 2.0f * s, true, 4, delay);
        return;
    }
    const std::uint32_t flash = blue ? 0xC85A5AE6u : 0xC8C86496u;
    const std::uint32_t inner = blue ? 0x8C5A5AE6u : 0x8CC86496u;
    const std::uint32_t hit = blue ? 0xF03232C8u : 0xF0643296u;
    SpawnHitFlashSet(point, inner, s, kTwoPi * efEffect::DrawUnit(), flash, 1.0f, true, delay);
    SpawnBallBurst(point, 0x8C6464C8u, 0.15f, 1.1f * s, 8, 0.6, delay);
    SpawnHitBillboards(point, hit, 1.2f * s, 12, 0.5f, 0.8, delay);
    // The two shine flashes, then two "circle_11" and two "circle_30" rings in the flash colour at
    // half alpha.
    SpawnRingFlash(point, flash, s, 2, 1.0f, delay);
    PlaySounds({L"ef061", L"ef044", L"sb020"}, delay);
}

void SpawnReppaStrike(const float* from, const float* to, float scale, bool sparkMode, double delay)
{
    const float sc = scale == 0.0f ? 5.0f : scale;
    // The delay is the blade's lifetime here and the impact's wait below, so the impact goes off
    // as the blade arrives: with 0.4 the blade flies for 0.4 s and the impact starts at 0.4 s.
    SpawnWindBlades(from, to, 3.0f, true, sparkMode, 1, delay);
    SpawnReppaImpact(to, true, sc, sparkMode, delay);
}
