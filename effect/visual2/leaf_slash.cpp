// Smoke disc, petal and leaf, and slash recipes.
#include "effect/visual2/leaf_slash.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/flame.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/elemental.h"
#include "effect/visual2/impacts.h"
#include "effect/visual2/knife.h"
#include "effect/visual2/petal.h"
#include "effect/visual2/rotate_blow.h"
#include "effect/visual2/spark_ball.h"
#include "effect/visual2/strike_burst.h"

#include <cmath>

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

// Builds one-shot pictures around a point from billboards, primitives and ready-made effect
// objects. The longer recipes share a pattern: draw random placement, pack it into Params, spawn,
// then attach tweens for movement, size and fading. Staggering comes from a negative m_elapsed,
// which makes a piece wait that many seconds, or from a delay handed to the called recipe. Spawned
// billboards are tested for null before they are touched, so one failure costs one piece and not
// the whole effect. The maple recipes build on each other: the burst and the storm both call the
// swirl.
void SpawnSmokeDisc(const float* point)
{
    new efEffect::CSmokeBall(point, 0, 0, 0, 1.0);
    const CEffectDrawContext& c = EffectDrawContext();
    // The disc is laid out flat in the XZ plane and this rotation carries +Y onto the reversed
    // view direction, so the disc faces the viewer. The camera is read once per call: puffs keep
    // the plane of the spawn moment even if the view turns later.
    const D3DMATRIX turn = effect_math::RotationBetween({0, 1, 0}, {-c.viewDir.x, -c.viewDir.y, -c.viewDir.z});
    for (int i = 0; i < 200; ++i) {
        const float f = static_cast<float>(i) / 200.0f;
        // The outer limit follows the square root, so it opens fast and then slows: i = 50 gives f
        // = 0.25 and a reach of 15, already half of the full 30.
        const float reach = 30.0f * std::sqrt(f);
        const float growth = 1.0f + f;
        const std::uint32_t rgb = (i % 2) ? 0xF0F0F0u : 0xB4B4B4u;
        for (int n = 0; n < 3; ++n) {
            const float theta = kTwoPi * DrawTurn();
            const float v = DrawUnit() * reach;
            // The 10 on the Y axis becomes, after the turn, an offset of 10 units towards the
            // viewer, which puts the puffs in front of the point.
            const effect_math::Vec3 o = effect_math::TransformNormal({v * Cos(theta), 10.0f, v * Sin(theta)}, turn);
            // Yields 0 to 59, so the alpha below stays within 140 to 199 and fits the top byte of
            // the colour.
            const std::uint32_t a = xorshift128_next() % 60;
            const float z = (0.4f + 0.2f * DrawUnit()) * 5.0f * growth;
            const float spin = kTwoPi * DrawUnit();
            const double life = (0.8 + 0.4 * Random01()) / 0.7;
            const float at[3] = {point[0] + o.x, point[1] + o.y, point[2] + o.z};
            CBillboard* puff =
                efEffect::SpawnChildBillboard(2, Params(at, z, z, (140 + a) << 24 | rgb, spin), life, L"smoke_00");
            if (!puff)
                continue;
            const float b = kTwoPi * DrawUnit();
            const float speed = 5.0f * (0.75f + 0.5f * DrawUnit());
            const float lift = 15.0f * DrawUnit();
            // The drift is horizontal in world space and is not turned with the disc, so puffs
            // also move off the disc's plane.
            const float velocity[3] = {speed * Cos(b), 0.0f, speed * Sin(b)};
            const float rise[3] = {0.0f, lift, 0.0f};
            Ballistic(puff, EaseLinear, velocity, rise);
            Grow(puff, EaseLinear, 2.4f * z, 2.4f * z);
            // Ends within 45 degrees either side of the starting angle. The target is absolute,
            // hence the spin added in.
            const float turnTo = spin + kPi / 2.0f * DrawUnit() - kPi / 4.0f;
            puff->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turnTo, 1);
            Fade(puff, 0.2f, 0.7f);
            HideUntilUpdate(puff);
            puff->m_zEnable = false;
            // Groups start 0.005 s apart: the first at 0.5 s, the last (i = 199) at 1.495 s. As
            // reach grows with i, this order is what makes the disc fill outwards.
            puff->m_elapsed = -(0.5 + 0.005 * i);
        }
    }
}

void SpawnKnifeFlurryRed(const float* point) { SpawnKnifeFlurry(true, 0xC8C83232u, 0.03, point, 24, 8.0f); }

void SpawnSakuraBlossom(const float* point)
{
    SpawnStrikeRings(point, 22.5f, 0x64C86496u, nullptr);
    new efEffect::CRotateBlow(point, false, 0.9, 2.0f, 6.0f);
    for (int i = 0; i < 8; ++i) {
        const float lift = 0.9f * static_cast<float>(i);
        const float centre[3] = {point[0], point[1] + lift, point[2]};
        // Each fall sits 0.9 higher and starts 0.07 s later than the one before, so the last is
        // 6.3 up and 0.49 s late. The height argument moves along, staying 6 below that fall's own
        // centre.
        new efEffect::CSakura(L"sakura", centre, 0xF0C86496u, 14.4f, 40, point[1] + lift - 6.0f, 5, false, 1.5,
                              0.07 * i, 0.3996f);
    }
    PlaySounds({L"ef909", L"ef933", L"ef044", L"ef703", L"ef061", L"ef810"});
    PlayEffectSound(L"ef810", 100, 0.3);
}

void SpawnMapleSwirl(const float* point, float size, double delay)
{
    struct Fall {
        std::uint32_t colour;
        int kind;
    };
    // All lengths derive from size, so the swirl scales as a whole: size 6 gives 14.4, a lower
    // height 6 under the point and a last argument of 0.48. The white leaves are slightly
    // transparent (alpha 0xC8), the red ones opaque.
    for (const Fall fall : {Fall{0xC8FFFFFFu, 3}, Fall{0xC8FFFFFFu, 5}, Fall{0xFFC83232u, 3}, Fall{0xFFC83232u, 5}})
        new efEffect::CSakura(L"maple", point, fall.colour, 2.4f * size, 30, point[1] - size, fall.kind, false, 1.5,
                              delay, 0.08f * size);
}

void SpawnMapleBurst(const float* point, float size)
{
    // The hit parts use 0.7 of the size while the leaves get all of it, so the swirl reaches
    // beyond the flash.
    SpawnShineHitBurst(point, 0.7f * size);
    SpawnRingFlash(point, 0xF0C85032u, 0.7f * size, 1, 1.0f, 0.0);
    SpawnMapleSwirl(point, size, 0.0);
}

void SpawnMapleStorm(const float* point)
{
    SpawnFireVortex(point, 6.0f);
    for (int i = 0; i < 5; ++i) {
        const float at[3] = {point[0], point[1] + 1.2f * static_cast<float>(i), point[2]};
        // The swirls climb in steps of 1.2 and start at 0.6, 0.75, 0.9, 1.05 and 1.2 s, after the
        // vortex has begun.
        SpawnMapleSwirl(at, 6.0f, 0.6 + 0.15 * i);
    }
    for (int i = 0; i < 100; ++i) {
        const double life = 0.7 * uniform_real_double({0.9, 1.1});
        const float a = kTwoPi * DrawTurn();
        const float k = rand_range_float(0.9f, 1.1f);
        const float v = rand_range_float(-0.2f, 0.2f);
        const float w = rand_range_float(0.075f, 0.125f);
        const float angle = kTwoPi * DrawTurn();
        // Leaves start on a rough ring: 16.2 to 19.8 from the axis and up to 1.2 above or below
        // the point.
        const float o[3] = {18.0f * k * Cos(a), 6.0f * v, 18.0f * k * Sin(a)};
        const float z = 6.0f * w;
        const float at[3] = {point[0] + o[0], point[1] + o[1], point[2] + o[2]};
        const BillboardParams params = Params(at, z, z, (i % 2) ? 0xFFC83232u : 0xC8FFFFFFu, angle);
        CBillboard* leaf = efEffect::AdoptChild(new CPrimitive(&params, 3, false, nullptr, 0, life), L"maple");
        if (!leaf)
            continue;
        const float end[3] = {point[0], point[1] + 12.0f, point[2]};
        // The start offset mirrored through the point and lowered by 12. A leaf starting 18 to the
        // +x side at the point's height gets a bulge 18 to the -x side and 12 down, while its end
        // lies 12 above the point, so the path bends instead of running straight.
        const float bulge[3] = {point[0] - o[0], point[1] - o[1] - 12.0f, point[2] - o[2]};
        leaf->m_tweens[kTweenPosition].Set(TweenCurveVec3, EaseSqrt, end, 3, bulge, 3);
        // Between -8 pi and 8 pi, up to four full turns in either direction, so neighbouring
        // leaves do not flutter in step.
        const float turn = (16.0f * DrawUnit() - 8.0f) * kPi;
        const float phase = (0.6f * DrawUnit() - 0.3f) * kPi;
        const float target[2] = {0.0f, z};
        const float flutter[2] = {phase, turn};
        leaf->m_tweens[kTweenSize].Set(TweenSwingVec2, EaseLinear, target, 2, flutter, 2);
        Fade(leaf, 0.03f, 0.9f);
        // Leaf i waits 0.005 s times i; the hundredth starts at 0.495 s, before the first swirl.
        leaf->m_elapsed = -0.005 * i;
    }
}

void SpawnEvasionSparks(const float* point, float radius, float size)
{
    for (int i = 0; i < 10; ++i) {
        const float a = kTwoPi * DrawTurn();
        // The circle is horizontal at the point's height. Angles are drawn independently, so
        // sparks may bunch rather than space evenly.
        const float at[3] = {point[0] + radius * Cos(a), point[1], point[2] + radius * Sin(a)};
        SpawnGlowParticle(at, size, 0x500000FFu, 0x00FFFFFFu, 5, 1.0);
    }
}

void SpawnSlashStreak(const float* point, float size, float angle, float mirror, float length, double delay)
{
    const float s = size;
    if (CBillboard* ring = SpawnBillboard(L"circle_11", point, 0.4, 2.6f * s, 0x50644BC8u, 5))
        ring->m_elapsed = -delay;
    const float rad = SparkStreakDegrees(angle, mirror) * kPi / 180.0f;
    // Zero degrees points straight up and 90 degrees towards +x. The z part is 0, so the slash
    // lies in the world XY plane.
    const float e[3] = {Sin(rad), Cos(rad), 0.0f};
    // Half the path length. Size 2 and length 1 give 15, so the streak starts 15 before the point
    // and ends 15 past it.
    const float m = 5.0f * (s + length);
    const float from[3] = {point[0] - m * e[0], point[1] - m * e[1], point[2]};
    const BillboardParams params = Params(from, 0.03f * s, 0.03f * s * length, 0xC86464C8u, rad + kPi);
    // The cast down is valid because the adopted object is created as a CPrimitive right here; the
    // axis fields below need that type.
    auto* streak =
        static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, 0.2), L"ball_03"));
    if (streak) {
        const float to[3] = {point[0] + m * e[0], point[1] + m * e[1], point[2]};
        MoveTo(streak, EaseLinear, to);
        Grow(streak, EaseLinear, 0.15f * s, 2.0f * s * length);
        // The axis must match the direction of travel, since the alignment flag set below makes
        // the streak lie along it.
        for (int i = 0; i < 3; ++i)
            streak->m_axis[i] = e[i];
        streak->m_alignToAxis = streak->m_faceCamera = true;
        streak->m_zEnable = false;
        streak->m_elapsed = -delay;
    }
    // The streak lives 0.2 s and moves linearly, so it crosses the point after 0.1 s. Flashes,
    // burst, streaks and sounds wait for that moment; changing the streak's life means changing
    // this offset too.
    const double later = delay + 0.1;
    const float s2 = 0.7f * s;
    for (int i = 0; i < 2; ++i) {
        CBillboard* flash = efEffect::SpawnChildBillboard(5, Params(point, 0.0f, 0.0f, 0xC86464C8u), 0.2, L"hit1");
        if (!flash)
            continue;
        Grow(flash, EaseSqrt, 2.0f * s2, 2.0f * s2);
        Fade(flash, 0.0f, 0.7f);
        flash->m_zEnable = false;
        flash->m_elapsed = -(later + 0.05 * i);
    }
    SpawnHitBurst(point, 0xC83264C8u, 0.1f, s2, 0, 1.0, later);
    SpawnHitStreaks(point, 0x643250C8u, 1.2f * s2, 16, 0.7f, 0.8, later);
    PlaySounds({L"ef908", L"ef703"}, later);
}
