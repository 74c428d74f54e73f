// Ice crystal, thunder grid and fire vortex recipes.
#include "effect/visual2/elemental.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/thunder.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/ice_kit.h"
#include "effect/visual2/fire_column.h"
#include "effect/visual2/tube_kit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

namespace {

// One crystal of a cluster: a sphere band that shoots up to its height in the first 15 % of its
// life, tilted along the axis, shattering at its end; false when its band cannot be built.
void ice_crystal(const float* at, float width, float height, const float* axis, double life, float size, double delay)
{
    // Three or four sides, chosen by the lowest random bit.
    const int segments = 3 + static_cast<int>(xorshift128_next() & 1u);
    EffectModelParams mp{};
    std::memcpy(mp.position, at, sizeof mp.position);
    // The height scale stays zero, so the crystal starts flat; the scale tween below keeps the
    // width and raises only y.
    mp.scale[0] = mp.scale[2] = width;
    mp.firstColor = mp.lastColor = 0x006464C8u;
    mp.uv[2] = 2.0f;
    mp.uv[3] = 3.0f;
    auto* crystal = new CEffectModel(&mp, 5, life);
    // If the band can't be built, the crystal is deleted and left out, and the caller isn't told;
    // the cluster's glows and smoke still come.
    if (!crystal->m_model.CreateSphereBand(segments, 2, 0.0f, kPi)) {
        delete crystal;
        return;
    }
    LoadEffectTexture(crystal->m_texture, L"ice_00");
    crystal->m_endHook = ShatterIceCrystal;
    // The value handed to the end hook grows with the size: size 1 asks for 17. The bounds keep an
    // extreme size from producing an unusable count.
    crystal->m_hookValue = RequestCount(17.0f * size, 0, 1 << 20);
    crystal->m_model.SetAlphaGradient(255, -240, EaseLinear);
    const float one = 1.0f;
    crystal->m_tweens[kModelTweenAlpha].Set(TweenLerpFloat, EaseOne, &one, 1);
    // The texture start slides by a random amount per crystal, so neighbours don't shimmer alike.
    const float slide[4] = {0.1f * DrawUnit(), 0.1f + 0.2f * DrawUnit(), 2.0f, 3.0f};
    crystal->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseLinear, slide, 4);
    std::memcpy(crystal->m_axis, axis, sizeof crystal->m_axis);
    crystal->m_aim = true;
    const float grown[3] = {width, height, width};
    crystal->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseRiseSqrt15, grown, 3);
    crystal->m_elapsed = -delay;
}

// A kind-5 "ball_02" glow of the cluster over its life, without depth test.
void ice_glow(const float* at, float size, std::uint32_t colour, double life, double delay)
{
    CBillboard* glow = efEffect::SpawnChildBillboard(5, Params(at, size, size, colour), life, L"ball_02");
    if (!glow)
        return;
    Fade(glow, 0.1f, 0.9f);
    glow->m_zEnable = false;
    glow->m_elapsed = -delay;
}

// Two wind smokes of about g (kind 2, white), both `delay` seconds late.
void ice_smoke(const float* at, float g, double life, double delay)
{
    if (CPrimitive* a = SpawnWindSmoke(at, 0xC8FFFFFFu, life, 0.4f * g, g, 2))
        a->m_elapsed = -delay;
    if (CPrimitive* b = SpawnWindSmoke(at, 0xC8FFFFFFu, life, 0.2f * g, 0.7f * g, 2))
        b->m_elapsed = -delay;
}

} // namespace

double SpawnIceCrystals(const float* point, float size, float smoke, float turn, float tilt, float spread,
                        double delay)
{
    const float a = size, b = spread;
    // The centre, four feet at the full spread along the axes and four on the diagonals at half of
    // it in x and z, about 0.7 of the spread away.
    const float offsets[9][3] = {{0, 0, 0},          {0, 0, b},           {0, 0, -b},           {b, 0, 0},
                                 {-b, 0, 0},         {b / 2, 0, -b / 2},  {-b / 2, 0, b / 2},   {-b / 2, 0, -b / 2},
                                 {b / 2, 0, b / 2}};
    const float h = 24.0f * a;
    const D3DMATRIX spin = effect_math::RotationAxis({0, 1, 0}, turn);
    for (int i = 0; i < 9; ++i) {
        const float* o = offsets[i];
        const float q[3] = {point[0] + o[0], point[1] + o[1], point[2] + o[2]};
        // The lives fall from 0.8 to 0.72 s, so the crystals shatter in quick succession, the
        // central one last.
        const double life = 0.8 - 0.01 * i;
        const float w = (0.9f + 0.2f * DrawUnit()) * 4.0f * a;
        // Outer crystals lean away from the centre and the central one stands upright. With tilt 1
        // and spread 4 a foot on an axis leans about 16 degrees; with tilt 2.5 about 36.
        effect_math::Vec3 axis = effect_math::NormalizeOr({tilt * o[0], 14.0f + tilt * o[1], tilt * o[2]}, {0, 1, 0});
        // The turn swings the lean directions only; the feet stay where the offsets put them.
        if (turn != 0.0f)
            axis = effect_math::TransformNormal(axis, spin);
        const float tilted[3] = {axis.x, axis.y, axis.z};
        ice_crystal(q, w, h, tilted, life, a, delay);
        if (smoke > 0.0f)
            for (int k = 0; k < 2; ++k) {
                // Drawn in a statement of its own because C++ doesn't fix the order in which
                // arguments are evaluated; moving it into the call could change the random
                // sequence.
                const double smokeLife = 0.7 + 0.2 * Random01();
                ice_smoke(q, (0.8f + 0.4f * DrawUnit()) * 7.0f * smoke, smokeLife, delay);
            }
        ice_glow(q, 1.2f * w, 0x406464C8u, life, delay);
        for (std::uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
            const float at[3] = {q[0], q[1] + DrawTurn() * h, q[2]};
            ice_glow(at, 0.8f * w, colour, life, delay);
        }
        // These circles live 1.5 to 2.2 s and so outlast the crystals.
        const double crossLife = 1.5 + 0.7 * Random01();
        const float rise = DrawTurn() * h;
        const float c = DrawUnit();
        const float at[3] = {q[0], q[1] + rise, q[2]};
        SpawnCrossCircle(at, 0xFF6464C8u, crossLife, (4.0f + 4.0f * c) * a, kPi / 4.0f, 0, delay);
    }
    PlaySounds({L"ef376", L"ef051"}, delay);
    PlaySounds({L"ef095", L"ef376"}, delay + 0.8);
    // The longest crystal life, matching the second group of sounds; the delay isn't included, so
    // a caller must add it.
    return 0.8;
}

void SpawnIceTower(const float* point, float size, double delay)
{
    const float h = 0.5f * size;
    for (int i = 0; i < 5; ++i) {
        const float q[3] = {point[0], point[1] + 4.0f * static_cast<float>(i), point[2]};
        const double d = delay + 0.1 * i;
        // Smoke is passed as 0 because the tower makes its own below. The lowest cluster is half
        // as large again and leans more: for size 1 its crystals are 18 high, the others 12. The
        // 4-unit steps between levels don't scale with size.
        SpawnIceCrystals(q, i == 0 ? 1.5f * h : h, 0.0f, kPi / 4.0f, i == 0 ? 2.5f : 1.0f, 4.0f, d);
        for (int e = 0; e < 2; ++e) {
            const double life = 0.7 + 0.2 * DrawUnit();
            ice_smoke(q, (0.8f + 0.4f * DrawUnit()) * 23.8f * h, life, d + 0.1 * e);
        }
        // This is when the centre of the lowest cluster shatters; the upper ones follow 0.1 s
        // apart.
        if (i == 0)
            PlaySounds({L"ef806", L"ef803"}, delay + 0.8);
    }
}

int ThunderGridRings(float value) { return RequestCount(value, 0, kThunderGridMaxRings); }

void SpawnThunderGrid(const float* centre, int rings, float scale, int variant, bool diamond, float ballFactor,
                      float spacing, bool centreBallOnly, double delay)
{
    // More rings mean more overlapping circles, so each is drawn fainter: alpha 180 for one ring,
    // 32 for six.
    static const std::uint32_t kRingAlpha[kThunderGridMaxRings + 1] = {0, 180, 128, 96, 64, 48, 32};
    // Clamped here too, because n indexes the table and callers may pass a count that didn't go
    // through ThunderGridRings.
    const int n = rings < 0 ? 0 : rings > kThunderGridMaxRings ? kThunderGridMaxRings : rings;
    const float s = scale;
    const std::uint32_t ring = kRingAlpha[n] << 24 | (variant != 0 ? 0x6464C8u : 0xC86432u);
    // n rings make a square of 2n - 1 cells a side: 25 cells for n = 3, or 13 as a diamond. With n
    // = 0 the loop doesn't run and nothing is spawned.
    for (int i = -(n - 1); i <= n - 1; ++i)
        for (int j = -(n - 1); j <= n - 1; ++j) {
            if (diamond && std::abs(i) + std::abs(j) > n - 1)
                continue;
            const float foot[3] = {centre[0] + static_cast<float>(j) * spacing, centre[1],
                                   centre[2] + static_cast<float>(i) * spacing};
            const float top[3] = {foot[0], foot[1] + 40.0f, foot[2]};
            const float mid[3] = {(top[0] + foot[0]) / 2.0f, (top[1] + foot[1]) / 2.0f, (top[2] + foot[2]) / 2.0f};
            for (int k = 0; k < (diamond ? 3 : 2); ++k) {
                // The first bolt is twice as thick as the others at the same foot. All run from 40
                // units above it through the midpoint.
                auto* bolt = new CLightningVolt(top, mid, foot, k == 0 ? 0.8f * s : 0.4f * s, 0, 0.0f, 0, 1.0);
                bolt->m_elapsed = -delay;
                bolt->m_taperEnds = true;
                if (variant == 0)
                    LoadEffectTexture(bolt->m_texture, L"thunder_04");
            }
            // The size goes with the square of the scale: 5 at scale 1, 20 at scale 2. The balls
            // below follow the same rule.
            if (CBillboard* b = SpawnBillboard(L"circle_11", foot, static_cast<double>(0.7f), 5.0f * s * s, ring, 5))
                b->m_elapsed = -delay;
            // Skips only the ball, so it has to stay the last thing made in a cell.
            if (centreBallOnly && (i != 0 || j != 0))
                continue;
            if (CThunderBall* ball = CreateThunderBall(foot, 5.0f * ballFactor * s * s, 0.7f, variant != 0, 1.0))
                ball->m_elapsed = -delay;
        }
}

void SpawnThunderGridA(const float* centre, int rings, float scale, bool diamond)
{
    SpawnThunderGrid(centre, rings, scale, 1, diamond, 0.5f, 5.0f, false, 0.0);
    PlaySounds({L"ef153", L"ef931"});
    PlayEffectSound(L"ef930b", 95, 0.0);
}

// Builds the same grid as variant A; only the sounds differ.
void SpawnThunderGridB(const float* centre, int rings, float scale, bool diamond)
{
    SpawnThunderGrid(centre, rings, scale, 1, diamond, 0.5f, 5.0f, false, 0.0);
    PlaySounds({L"ef153", L"ef931", L"ef930", L"ef803"});
}

// p1 holds the phase, the radius and the climb. Squaring the eased time makes turn and climb speed
// up together: halfway through a linear tween a quarter of both is done, 135 of the 270 x 2
// degrees. The puff circles the start at the full radius from the first moment.
bool TweenSpiral(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double e = slot.ease ? slot.ease(elapsed / duration) : elapsed / duration;
    const double f = e * e;
    const double g = 3.0 * 3.141592653589793 * f + slot.p1[0];
    out[0] = static_cast<float>(start[0] + std::sin(g) * slot.p1[1]);
    out[1] = static_cast<float>(start[1] + f * slot.p1[2]);
    out[2] = static_cast<float>(start[2] + std::cos(g) * slot.p1[1]);
    return true;
}

bool TweenVec3Bezier(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double e = slot.ease ? slot.ease(elapsed / duration) : elapsed / duration;
    // A quadratic Bezier curve with p1 as control point and p2 as end, written as a polynomial in
    // e. With start 0, p1 10 and p2 4, e = 0.5 gives 0 + 10 - 4 = 6, and e = 1 gives 4.
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(start[i] + 2.0 * e * (slot.p1[i] - start[i]) +
                                    e * e * (slot.p2[i] - 2.0 * slot.p1[i] + start[i]));
    return true;
}

void SpawnFireVortex(const float* point, float scale)
{
    const float s = scale;
    for (int i = 0; i < 5; ++i) {
        EffectModelParams mp{};
        std::memcpy(mp.position, point, sizeof mp.position);
        // The y scale is left at zero and its target is zero too, so the tubes are flat and close
        // in on the point as x and z shrink.
        mp.scale[0] = mp.scale[2] = 3.0f * s;
        mp.firstColor = 0x50C85032u;
        mp.lastColor = 0x78C83232u;
        mp.uv[2] = 8.0f;
        mp.uv[3] = 1.0f;
        auto* tube = new CEffectModel(&mp, 5, 0.7);
        if (!tube->m_model.CreateTube(32, 0.5f, 1.0f)) {
            delete tube;
            continue;
        }
        LoadEffectTexture(tube->m_texture, L"effect06");
        const float none[3] = {0.0f, 0.0f, 0.0f};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, none, 3);
        efEffect::TubeFade(*tube, 0.4f, 0.9f);
        const EffectColor from = EffectColor::FromARGB(0x50C85032u), to = EffectColor::FromARGB(0x78C83232u);
        tube->m_model.SetColorGradient(&from.r, &to.r, EaseLinear);
        // The fifth tube starts at 0.4 s and is gone at 1.1 s, so the rings overlap.
        tube->m_elapsed = -0.1 * i;
    }
    for (int k = 0; k < 3; ++k) {
        // Three arms a third of a turn apart; the twenty puffs of an arm share its phase and trail
        // each other by 0.02 s.
        const float phase = kTwoPi * static_cast<float>(k) / 3.0f;
        for (int j = 0; j < 20; ++j) {
            const float z = (0.3f + 0.15f * DrawUnit()) * s;
            const float angle = kTwoPi * DrawUnit();
            CBillboard* puff =
                efEffect::SpawnChildBillboard(5, Params(point, z, z, 0x64C85032u, angle), 0.8, L"smoke_00");
            if (!puff)
                continue;
            // The order must match what TweenSpiral reads from p1: phase, radius, climb.
            const float spiral[3] = {phase, 0.9f * s, 5.0f * s};
            puff->m_tweens[kTweenPosition].Set(TweenSpiral, EaseLinear, spiral, 3);
            Grow(puff, EaseSqrt, 1.5f * z, 1.5f * z);
            Fade(puff, 0.15f, 0.7f);
            puff->m_elapsed = -(0.3 + 0.02 * j);
        }
    }
    PlaySounds({L"ef048", L"ef075"});
    PlaySounds({L"ef063", L"ef064", L"ef704"}, 0.6);
    auto* patch =
        new efEffect::CMolotov(point, 0.5f, 10.0f, 15, 0xA0C85032u, 0xC8F0321Fu, 0.03, 1.5, 0.4375f * s, 0.4375f * s);
    // The ground fire and the storm wait 0.6 s, in time with the second group of sounds and while
    // the puffs are still rising.
    patch->m_elapsed = -0.6;
    auto* storm = new efEffect::CFireStorm(point, false, 0.2f * s);
    storm->m_elapsed = -0.6;
}

// The vortex's closing fire without tubes, puffs or delay. The sizes are fixed at what a vortex of
// scale 8 would use: 0.4375 x 8 = 3.5 and 0.2 x 8 = 1.6.
void SpawnBlueFireBurst(const float* point)
{
    PlaySounds({L"ef063", L"ef064", L"ef704"});
    new efEffect::CMolotov(point, 0.5f, 10.0f, 15, 0x786464C8u, 0xF03232C8u, 0.03, 1.5, 3.5f, 3.5f);
    new efEffect::CFireStorm(point, true, 1.6f);
}
