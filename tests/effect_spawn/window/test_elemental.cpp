// Ice crystals and towers, thunder grids, the fire vortex and the tweens beside them.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/thunder.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual2/elemental.h"
#include "effect/visual2/fire_column.h"

#include <cmath>
#include <limits>

namespace {

using namespace effect_test;

// Adds nothing to EffectTest and just gives these tests a suite name of their own.
class ElementalTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

// A diamond of n rings has 2n(n - 1) + 1 points, so one ring gives 1 point and six give 61, or 183
// bolts. Six is the limit: 7 and 1e9 give the same as 6, while zero, negative and NaN requests
// build nothing.
TEST_F(ElementalTest, ThunderGridsHoldTheirRingsToTheTable)
{
    struct case_t {
        float asked;
        int bolts;  // three a point: id 52 asks for a diamond
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN has no integer value and fails every ordinary comparison, so a range check has to be
    // written in a way that turns it away too.
    for (const case_t c : {case_t{0.0f, 0}, case_t{1.0f, 3}, case_t{6.0f, 3 * 61}, case_t{7.0f, 3 * 61},
                           case_t{nan, 0}, case_t{-3.0f, 0}, case_t{1e9f, 3 * 61}}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = 52;
        r.scale = 1.0f;
        r.param1 = c.asked;
        r.param2 = 1.0f;
        // A grid is many effects, and the spawner returns null for it, so the result is counted in
        // the table instead.
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        EXPECT_EQ(count_effects<CLightningVolt>(), c.bolts) << c.asked;
    }
}

// A square of size n has (2n - 1) squared points: size 3 gives 25 points, 50 bolts and 25 rings.
TEST_F(ElementalTest, ASquareGridHasTwoBoltsAPointAndTheRingAlphaOfItsSize)
{
    struct case_t {
        int n;
        std::uint32_t alpha;
    };
    for (const case_t c : {case_t{1, 180}, case_t{2, 128}, case_t{3, 96}, case_t{6, 32}}) {
        ResetEffectEngine();
        SpawnThunderGrid(kAt, c.n, 1.0f, 0, false, 0.5f, 5.0f, true, 0.25);
        const int points = (2 * c.n - 1) * (2 * c.n - 1);
        EXPECT_EQ(count_effects<CLightningVolt>(), 2 * points);
        EXPECT_EQ(count_effects<CThunderBall>(), 1) << "only the centre ball";
        int rings = 0;
        for (CBillboard* b : live_billboard_list(5)) {
            ++rings;
            // The alpha goes in the top byte, so 128 gives 0x80C86432.
            EXPECT_EQ(b->m_params.color, c.alpha << 24 | 0xC86432u);
            // The last argument, a delay of 0.25, arrives as a negative clock on each ring.
            EXPECT_DOUBLE_EQ(b->m_elapsed, -0.25);
        }
        EXPECT_EQ(rings, points);
    }
}

// The billboards carry no label, so each layer is told apart by its colour. One flash and two
// glows for each of the nine crystals give 9 and 18.
TEST_F(ElementalTest, IceCrystalsWithoutSmokeStillFlashGlowAndCross)
{
    struct case_t {
        float smoke;
        bool any_smoke;
    };
    for (const case_t c : {case_t{0.0f, false}, case_t{0.9f, true}}) {
        ResetEffectEngine();
        played_sounds().clear();
        EXPECT_DOUBLE_EQ(SpawnIceCrystals(kAt, 0.6f, c.smoke, 0.0f, 1.0f, 4.0f, 0.0), 0.8);
        int flashes = 0, glows = 0;
        for (CBillboard* b : live_billboard_list(5)) {
            flashes += b->m_params.color == 0x406464C8u;
            glows += b->m_params.color == 0xA0643296u || b->m_params.color == 0xA03232C8u;
        }
        EXPECT_EQ(flashes, 9);
        EXPECT_EQ(glows, 18);
        int smoke = 0;
        for (CBillboard* b : live_billboard_list(2))
            smoke += b->m_params.color == 0xC8FFFFFFu;
        // The test asks whether there is smoke and not how much, so the number of puffs may change
        // freely.
        EXPECT_EQ(smoke > 0, c.any_smoke);
        EXPECT_TRUE(played(L"ef376") && played(L"ef051"));
    }
}

TEST_F(ElementalTest, CrystalsStandAlongTheirTiltedAxes)
{
    SpawnIceCrystals(kAt, 0.6f, 0.0f, 0.0f, 1.0f, 4.0f, 0.0);
    const auto crystals = all_effects_of<CEffectModel>();
    ASSERT_EQ(crystals.size(), 9u);
    // The first crystal stands upright in the middle. The test relies on the effects being listed
    // in the order they were made.
    EXPECT_FLOAT_EQ(crystals[0]->m_axis[1], 1.0f);
    // (0, 14, 4) normalised: the second crystal leans outward along +z.
    EXPECT_NEAR(crystals[1]->m_axis[2], 4.0f / std::sqrt(212.0f), 1e-6f);
    for (const CEffectModel* c : crystals) {
        EXPECT_TRUE(c->m_aim);
        EXPECT_EQ(c->m_hookValue, 10);  // trunc(17 x 0.6)
    }
}

TEST_F(ElementalTest, TheFireVortexLightsItsPatchAndStormLater)
{
    SpawnFireVortex(kAt, 2.0f);
    EXPECT_EQ(count_effects<CEffectModel>(), 5);
    const auto patch = all_effects_of<efEffect::CMolotov>();
    ASSERT_EQ(patch.size(), 1u);
    // The patch and the storm are made at once but wait 0.6 s on a negative clock.
    EXPECT_DOUBLE_EQ(patch[0]->m_elapsed, -0.6);
    EXPECT_FLOAT_EQ(patch[0]->m_smokeSize, 0.875f);
    const auto storm = all_effects_of<efEffect::CFireStorm>();
    ASSERT_EQ(storm.size(), 1u);
    EXPECT_DOUBLE_EQ(storm[0]->m_elapsed, -0.6);
    int puffs = 0;
    for (CBillboard* b : live_billboard_list(5))
        puffs += b->m_params.color == 0x64C85032u;
    EXPECT_EQ(puffs, 60);
}

TEST_F(ElementalTest, TheSpiralAndTheBezierKeepTheirEnds)
{
    TweenSlot spiral;
    // As the results below show, the second value is the radius and the third the rise. From a
    // start of 1, z begins at 1 + 2 = 3 and ends at 1 - 2 = -1, while y ends at 1 + 5 = 6.
    const float p[3] = {0.0f, 2.0f, 5.0f};
    spiral.Set(TweenSpiral, EaseLinear, p, 3);
    const float start[3] = {1.0f, 1.0f, 1.0f};
    float out[3];
    TweenSpiral(out, start, 0.0, 1.0, spiral);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 3.0f);  // cos 0 x radius
    TweenSpiral(out, start, 1.0, 1.0, spiral);  // one and a half turns: the far side, risen fully
    EXPECT_NEAR(out[2], -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(out[1], 6.0f);
    TweenSlot bezier;
    const float control[3] = {0.0f, 4.0f, 0.0f}, end[3] = {2.0f, 0.0f, 0.0f};
    // The control point pulls the curve but is not on it: at time 1 its weight is zero and the
    // result is exactly the end point.
    bezier.Set(TweenVec3Bezier, EaseLinear, control, 3, end, 3);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    TweenVec3Bezier(out, origin, 1.0, 1.0, bezier);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    TweenVec3Bezier(out, origin, 0.5, 1.0, bezier);
    EXPECT_FLOAT_EQ(out[1], 2.0f);  // halfway: half the control point's height
}

} // namespace
