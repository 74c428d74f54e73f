// Knife thrust and slash flashes.
#include "effect/visual2/knife_flash.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/skill_hit.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Builds short strike effects by spawning billboards, primitives and frame effects that then run
// by themselves on the tweens set here; no handle is kept to steer them later. Timing rests on the
// clock each one carries: a negative m_elapsed puts off its start, a positive one skips ahead. The
// swirl recipe leaves its burst to a CKnifeSkill04 with such a delayed clock, whose single update
// calls SpawnKnifeBurst, which ends with SpawnKnifeSparks. The smoke spiral places its puffs
// through CameraPlaneVector and times its hits by the value SpawnTripleHitFlash returns.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

} // namespace

bool TweenPolarPivot(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    // A duration of zero or less counts as finished (x = 1), which also avoids dividing by zero.
    const double x = duration > 0.0 ? elapsed / duration : 1.0;
    const float k = slot.ease ? slot.ease(x < 1.0 ? x : 1.0) : static_cast<float>(x);
    const float theta = start[0] + (start[1] - start[0]) * k;
    const float r = slot.p1[0] + (slot.p1[1] - slot.p1[0]) * k;
    // For angles pi/2 to 5 pi/2 and radius 0.5 the pivot starts at (0.5, 0), passes (0, 0.5) at k
    // = 0.25 and (-0.5, 0) at k = 0.5, and comes back to (0.5, 0).
    out[0] = r * Sin(theta);
    out[1] = -r * Cos(theta);
    return elapsed < duration;
}

void CameraPlaneVector(float out[3], float x, float y)
{
    // Reads the camera as it stands at the call, so the result is fixed then and does not follow
    // later camera moves.
    const CEffectDrawContext& c = EffectDrawContext();
    const D3DMATRIX turn = effect_math::Multiply(
        effect_math::Multiply(effect_math::RotationAxis({0, 1, 0}, c.yaw),
                              effect_math::RotationAxis({c.right.x, c.right.y, c.right.z}, c.pitch)),
        effect_math::RotationAxis({c.viewDir.x, c.viewDir.y, c.viewDir.z}, c.roll));
    const effect_math::Vec3 v = effect_math::TransformNormal({x, y, 0.0f}, turn);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void SpawnKnifeBurst(const float* point, float size, std::initializer_list<const wchar_t*> sounds)
{
    const float s = size;
    // The three rings are identical; clocks of 0, -0.05 and -0.1 s make them open one after
    // another.
    for (int k = 0; k < 3; ++k)
        if (CBillboard* b = SpawnBillboard(L"circle_11", point, 0.4, 2.2f * s, 0x50644BC8u, 5))
            b->m_elapsed = -0.05 * k;
    for (int k = 0; k < 2; ++k)
        if (CBillboard* b = SpawnBillboard(L"circle_04", point, 0.4, 2.6f * s, 0x50FFFFFFu, 5))
            b->m_elapsed = -0.08 * k;
    PlaySounds(sounds);
    SpawnBallSparkle(point, 0xC8C86432u, s, 0, 0.0);
    for (int k = 0; k < 3; ++k)
        if (CBillboard* b = SpawnBillboard(L"circle_30", point, 0.3, 1.6f * s, 0x64C86496u, 5))
            b->m_elapsed = -0.05 * k;
    SpawnHitStreaks(point, 0x646464C8u, 1.4f * s, 24, 1.0f, 1.2, 0.0);
    SpawnKnifeSparks(point, 0xC86464C8u, s);
}

void SpawnKnifeSparks(const float* point, std::uint32_t colour, float size)
{
    for (int i = 0; i < 32; ++i) {
        float d[3];
        RandomDirection(d);
        // The square root makes the distances uniform over a disc's area instead of crowding the
        // centre.
        const float r = 0.8f * size * std::sqrt(efEffect::DrawUnit());
        // The spark's final size, 0.15 to 1.2, does not depend on the size argument; that scales
        // only the distances.
        const float k = 0.15f + 1.05f * efEffect::DrawUnit();
        const float at[3] = {point[0] + 0.5f * r * d[0], point[1] + 0.5f * r * d[1], point[2] + 0.5f * r * d[2]};
        CBillboard* spark = efEffect::SpawnChildBillboard(5, Params(at, 0.5f * k, 0.5f * k, colour), 0.4, L"ball_02");
        if (!spark)
            continue;
        // The spark flies outward along its own direction from 0.5 r to 0.9 r: with size 1 and the
        // largest r of 0.8, from 0.4 to 0.72.
        const float to[3] = {point[0] + 0.9f * r * d[0], point[1] + 0.9f * r * d[1], point[2] + 0.9f * r * d[2]};
        MoveTo(spark, EaseLinear, to);
        Grow(spark, EaseSqrt, k, k);
        Fade(spark, 0.1f, 0.7f);
        spark->m_elapsed = uniform_real_double({-0.2, 0.0});
        spark->m_zEnable = false;
    }
}

namespace efEffect {

CKnifeSkill04::CKnifeSkill04(const float* point, float size) : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
{
    // Copied because the update runs later, when the caller's array (a local in SpawnKnifeSkill04)
    // is gone.
    std::memcpy(m_point, point, sizeof m_point);
}

bool CKnifeSkill04::Update(double)
{
    SpawnKnifeBurst(m_point, m_size, {L"ef909", L"ef933", L"ef044", L"ef703"});
    return false;
}

} // namespace efEffect

void SpawnKnifeSkill04(const float* point, float size, float facing)
{
    const float s = size;
    BillboardParams p = Params(point, 0.3f * s, 0.3f * s, 0xC86464C8u, facing + 1.5707964f);
    // The pivot fields carry the start and end angles for TweenPolarPivot, not a position; they
    // lie 2 pi apart, so the pivot makes one full circle.
    p.pivot[0] = 1.5707964f;
    p.pivot[1] = 7.853982f;
    auto* swirl = static_cast<CPrimitive*>(
        efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, 0.3), L"wind_00"));
    if (swirl) {
        Grow(swirl, EaseLinear, s, s);
        // Exactly one turn less than the starting angle, so the swirl also spins once about itself
        // and ends as it began.
        const float turn = facing + 1.5707964f - kTwoPi;
        swirl->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
        const float radius[2] = {0.5f, 0.5f};
        swirl->m_tweens[kTweenPivot].Set(TweenPolarPivot, EaseLinear, radius, 2);
        Fade(swirl, 0.1f, 0.7f);
        swirl->m_zEnable = false;
    }
    // Facing 0 points along +z; the height stays that of the point. The burst follows even when
    // the swirl was refused.
    const float q[3] = {point[0] + 0.8f * s * Sin(facing), point[1], point[2] + 0.8f * s * Cos(facing)};
    auto* burst = new efEffect::CKnifeSkill04(q, s);
    burst->m_elapsed = -0.15;
    PlayEffectSound(L"ef907", 100, 0.0);
}

double SpawnTripleHitFlash(const float* point, std::uint32_t colour1, std::uint32_t colour2, float size, float angle)
{
    const CEffectDrawContext& c = EffectDrawContext();
    // The view direction is flattened so that the slash line lies in an upright plane; looking
    // straight up or down leaves nothing to normalise, and +z is used.
    const effect_math::Vec3 h = effect_math::NormalizeOr({c.viewDir.x, 0.0f, c.viewDir.z}, {0, 0, 1});
    const D3DMATRIX turn = effect_math::RotationBetween({0, 0, 1}, h);
    // The line is tilted 72 degrees from the angle given to the flashes themselves.
    const float phi = angle - 1.2566371f;
    const effect_math::Vec3 v = effect_math::TransformNormal({Sin(phi), Cos(phi), 0.0f}, turn);
    const float k = 0.6f * size;
    const float before[3] = {point[0] - k * v.x, point[1] - k * v.y, point[2] - k * v.z};
    const float after[3] = {point[0] + k * v.x, point[1] + k * v.y, point[2] + k * v.z};
    // The flashes shrink along the line while starting later: for size 10 they sit 6 before the
    // point, at it and 6 past it, with sizes 11, 8 and 6.
    SpawnHitFlashSet(before, colour1, 1.1f * size, angle, colour2, 1.0f, true, 0.0);
    SpawnHitFlashSet(point, colour1, 0.8f * size, angle, colour2, 1.0f, true, 0.025);
    SpawnHitFlashSet(after, colour1, 0.6f * size, angle, colour2, 1.0f, true, 0.05);
    return 0.025;
}

void SpawnSlashSmokeSpiral(const float* point, float size, float angle)
{
    // The sign of the cosine picks which way the spiral winds.
    const float g = Cos(angle) < 0.0f ? 1.0f : -1.0f;
    for (int i = 0; i < 40; ++i) {
        const float f = static_cast<float>(i) / 40.0f;
        const float r = 2.0f * size * f;
        // Puffs farther out start later, from 0.1 s at the centre to 0.5875 s for the last ring,
        // so the smoke seems to spread after the flashes below.
        const double delay = 0.1 + 0.5 * static_cast<double>(f);
        for (int j = 0; j < 4; ++j) {
            // Four arms a quarter turn apart, each winding through almost half a turn by its end.
            const float theta = static_cast<float>(j) * 1.5707964f + g * kPi * f;
            float w[3];
            CameraPlaneVector(w, Sin(theta), Cos(theta));
            const float at[3] = {point[0] + r * w[0], point[1] + r * w[1], point[2] + r * w[2]};
            if (CBillboard* puff = SpawnFireSmoke(at, 0xC8C85032u, 0.3f * size, 0.3, 0.0, 5.0f, 5, false))
                puff->m_elapsed = -delay;
        }
    }
    const double t = SpawnTripleHitFlash(point, 0x8CC85032u, 0xC8C85032u, size, angle);
    SpawnBallBurst(point, 0x8CC86432u, 0.15f, 1.1f * size, 8, 0.6, t);
    SpawnHitBillboards(point, 0xF0C83232u, 1.2f * size, 12, 0.5f, 0.8, t);
    PlaySounds({L"sb020", L"sb023", L"ef063", L"ef064"});
}

void SpawnSkillHitSmoke(const float* point, float size)
{
    SpawnSkillHit10(point, size, 0.0);
    const float at[3] = {point[0], point[1] + size / 8.0f, point[2]};
    for (int i = 0; i < 2; ++i) {
        auto* cloud = new efEffect::CSmoke(at, size, 0x50F0F0F0u, nullptr, 0.012, 1.0f, 0.0f);
        // Positive, so the cloud begins 0.2 s into its life instead of waiting.
        cloud->m_elapsed = 0.2;
    }
}
