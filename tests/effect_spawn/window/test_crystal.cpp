// Ice crystals, glaciations, ice lines, falling stones and the fire storm.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/light_fade.h"
#include "effect/visual/smoke.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace effect_test;

// Exercises the ice effects and the fire storm by counting the models, bolts and explosions that
// exist after chosen steps. The glaciation axes live in a global table that the first glaciation
// fills and later ones reuse, so this fixture clears it around each test. Effects that spawn
// others are given one long step, to show that the full number is made whatever the frame rate.
// The storm tests follow one effect through impacts, a natural end and a release, which leave
// different things behind.
class CrystalTest : public EffectTest {
protected:
    // The table outlives a test, so without the reset the outcome would depend on which test ran
    // before.
    void SetUp() override
    {
        EffectTest::SetUp();
        ResetGlaciationAxes();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, before the base fixture is torn down.
        ResetGlaciationAxes();
        EffectTest::TearDown();
    }
};

const float kAt[3] = {0, 0, 0};

TEST_F(CrystalTest, GlaciationAxisTableIsFilledOnceAndReused)
{
    EXPECT_FALSE(g_glaciationAxesFilled);
    new efEffect::CGlaciation(kAt, 1.0f, 1.3, 0.0);
    ASSERT_TRUE(g_glaciationAxesFilled);
    // The first axis points straight up and the one at index 19 lies level, so the directions
    // reach from the pole to the horizon.
    EXPECT_FLOAT_EQ(g_glaciationAxes[0][1], 1.0f);
    // The axes have to be unit vectors; a squared length of 1 is enough to show it.
    for (const auto& axis : g_glaciationAxes)
        EXPECT_NEAR(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2], 1.0f, 1e-5f);
    EXPECT_NEAR(g_glaciationAxes[19][1], 0.0f, 1e-6f);
    float saved[25][3];
    std::memcpy(saved, g_glaciationAxes, sizeof saved);
    // A marker no unit vector could contain: if the second glaciation filled the table again, 42
    // would be overwritten.
    g_glaciationAxes[5][0] = 42.0f;  // a second glaciation does not fill the table again
    new efEffect::CGlaciation(kAt, 1.0f, 1.3, 0.0);
    EXPECT_FLOAT_EQ(g_glaciationAxes[5][0], 42.0f);
    // One number was changed, so putting that one back restores the table.
    g_glaciationAxes[5][0] = saved[5][0];
}

TEST_F(CrystalTest, GlaciationMakesTwentyFiveCrystalsEvenInOneLongStep)
{
    auto* glaciation = new efEffect::CGlaciation(kAt, 1.0f, 1.3, 0.0);
    const std::int32_t slot = glaciation->m_slot;
    UpdateEffects(0);
    // The 25 crystals are normally spread over time; a single 1.0 s step has to catch up on all of
    // them.
    UpdateEffects(1.0);
    EXPECT_EQ(glaciation->m_count, 25);
    EXPECT_EQ(count_effects<CEffectModel>(), 25);
    std::vector<EffectScreenRect> rects;
    glaciation->AddScreenRects(&rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].right - rects[0].left, 200.0f);
    UpdateEffects(0);     // the crystals' own first update
    // The time is now 1.31 s, just past the duration of 1.3 s.
    UpdateEffects(0.31);  // the crystals end together at the duration and shatter
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
    // The glaciation itself outlives its crystals and is gone by 3.21 s.
    UpdateEffects(1.9);
    EXPECT_FALSE(still_registered(glaciation, slot));
}

TEST_F(CrystalTest, SmallGlaciationGrowsItsAreaFromNothing)
{
    auto* glaciation = new efEffect::CGlaciation(kAt, 0.5f, 1.3, 0.0);
    // At scale 0.5 the held area starts with no size and reaches 6 after 0.2 s.
    EXPECT_FLOAT_EQ(glaciation->m_held->m_params.size[0], 0.0f);
    UpdateEffects(0);
    UpdateEffects(0.2);
    EXPECT_FLOAT_EQ(glaciation->m_held->m_current.size[0], 6.0f);
}

TEST_F(CrystalTest, IceLineMakesSixStepsOfTwelveCrystals)
{
    efEffect::CIce* line = SpawnIce(kAt, 0.0f, 1.0f, 2.0f);
    // An angle of 0 runs the line along +z, with +x as its side.
    EXPECT_FLOAT_EQ(line->m_direction[2], 1.0f);
    EXPECT_FLOAT_EQ(line->m_side[0], 1.0f);
    const std::int32_t slot = line->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.5);
    EXPECT_EQ(line->m_steps, 6);
    // 6 steps of 12 crystals make 72 models.
    EXPECT_EQ(count_effects<CEffectModel>(), 72);
    // m_count is not the number of models: it stands at 54, or 9 for each of the 6 steps.
    EXPECT_EQ(line->m_count, 54);
    UpdateEffects(0.31);
    EXPECT_FALSE(still_registered(line, slot));
}

TEST_F(CrystalTest, ClusterTakesAtMostNinePlaces)
{
    // Takes a count below the limit, one at it and one far above: 5 gives 5, 9 gives 9 and 40
    // still gives 9.
    for (int count : {5, 9, 40}) {
        ResetEffectEngine();
        SpawnIceCluster(kAt, count, 6.0f, 1);
        EXPECT_EQ(count_effects<CEffectModel>(), std::min(count, 9)) << count;
    }
}

TEST_F(CrystalTest, CrystalsOfTheBuildersShatterIntoTrailsWhenTheyEnd)
{
    const float up[3] = {0, 0, 0};
    CEffectModel* crystal = SpawnIceCrystal(kAt, up, 1.0f);
    ASSERT_NE(crystal, nullptr);
    EXPECT_EQ(crystal->m_hookValue, 17);
    // The hook is what shatters the crystal when it ends, so a builder that failed to set it would
    // let the crystal vanish without trails.
    EXPECT_EQ(crystal->m_endHook, &ShatterIceCrystal);
    UpdateEffects(0);
    UpdateEffects(0.81);
    // At 0.81 s the crystal has ended, and shattering it leaves no further model behind.
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
    SpawnIceSprout(kAt, 1.0f);
    SpawnIceFall(kAt, 6.0f, 0);
    EXPECT_EQ(count_effects<CEffectModel>(), 7);
}

TEST_F(CrystalTest, MissingStoneEndsAtOnce)
{
    const float scale[3] = {1, 1, 1};
    auto* stone = new efEffect::CCatasStone(1.0, L"no_such_stone", scale, kAt, 5.0f, 3.0f);
    const std::int32_t slot = stone->m_slot;
    // The stone survives construction without its model and ends in its first update, so the slot
    // is read before that.
    UpdateEffects(0);
    EXPECT_FALSE(still_registered(stone, slot));
}

// No test here makes a glaciation, so the axis table needs no reset.
class StormTest : public EffectTest {};

TEST_F(StormTest, ImpactsAlternateSparksAndStones)
{
    auto* storm = new efEffect::CSpecialFire(kAt, -0.471238941f);
    UpdateEffects(0);
    // Stops just short of the first impact at 0.8 s. The next steps reach 0.83 s and 0.88 s, so
    // one impact falls into each.
    UpdateEffects(0.79);
    EXPECT_EQ(storm->m_count, 0);
    EXPECT_EQ(count_effects<efEffect::CExplode>(), 0);
    UpdateEffects(0.04);  // the first impact (0.8 s): sparks
    EXPECT_EQ(storm->m_count, 1);
    EXPECT_EQ(count_effects<efEffect::CExplode>(), 0);
    UpdateEffects(0.05);  // the second: stones and an explosion
    EXPECT_EQ(storm->m_count, 2);
    EXPECT_EQ(count_effects<efEffect::CExplode>(), 1);
}

TEST_F(StormTest, BoltsShareOneAngleAndALongStepMakesSixOrSeven)
{
    auto* storm = new efEffect::CSpecialFire(kAt, -0.471238941f);
    UpdateEffects(0);
    UpdateEffects(0.1);
    const int bolts = count_effects<efEffect::CSpFire>();
    // The number of bolts in 0.1 s is not fixed, so both results are accepted.
    EXPECT_TRUE(bolts == 6 || bolts == 7) << bolts;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        // The cast gives null for an empty slot as well as for another type of effect, so both are
        // passed over.
        if (auto* bolt = dynamic_cast<efEffect::CSpFire*>(g_effectSlots.entries[i])) {
            // Bolts start 30 units away along the storm's tilt of about -27 degrees: 30 * 0.891
            // leaves a height of 26.73.
            EXPECT_NEAR(bolt->m_start[1] - bolt->m_target[1], 30.0f * std::cos(-0.471238941f), 1e-3f);
            EXPECT_FLOAT_EQ(bolt->m_target[1], 0.0f);
            EXPECT_FLOAT_EQ(bolt->m_target[2], -1.0f);
        }
    }
    // Bolts fall from the start, while impacts wait for 0.8 s.
    EXPECT_EQ(storm->m_count, 0);
}

TEST_F(StormTest, StormEndsAtThreePointTwoAndStartsAFieldFade)
{
    auto* storm = new efEffect::CSpecialFire(kAt, -0.471238941f);
    const std::int32_t slot = storm->m_slot;
    UpdateEffects(0);
    UpdateEffects(3.1);
    EXPECT_TRUE(still_registered(storm, slot));
    EXPECT_EQ(count_effects<efEffect::CFieldFade>(), 0);
    // Now at 3.3 s, past the end at 3.2 s. Ending by itself is what makes the storm start the
    // field fade.
    UpdateEffects(0.2);
    EXPECT_FALSE(still_registered(storm, slot));
    EXPECT_EQ(count_effects<efEffect::CFieldFade>(), 1);
}

TEST_F(StormTest, StormReleasedAtSceneEndRegistersNothing)
{
    new efEffect::CSpecialFire(kAt, -0.471238941f);
    UpdateEffects(0);
    UpdateEffects(0.5);
    // A release is not a natural end: if the storm started its fade here, a new effect would be
    // left behind after everything was cleared.
    ReleaseAllEffects();
    EXPECT_EQ(LiveEffectCount(), 0u);
    EXPECT_EQ(count_effects<efEffect::CFieldFade>(), 0);
}

TEST_F(StormTest, DebrisBurstOfNothingStillReportsTrue)
{
    EXPECT_TRUE(SpawnDebrisBurst(L"stone_01", kAt, 1.0f, 3.0f, 0.3f, 0xFFC86432u, 2, 0, true, 0.0));
    EXPECT_EQ(live_billboards(2), 0u);
    // A negative count also makes nothing, as the total of exactly 12 after the third call
    // confirms.
    EXPECT_TRUE(SpawnDebrisBurst(L"stone_01", kAt, 1.0f, 3.0f, 0.3f, 0xFFC86432u, 2, -5, true, 0.0));
    EXPECT_TRUE(SpawnDebrisBurst(L"stone_01", kAt, 1.0f, 3.0f, 0.3f, 0xFFC86432u, 2, 12, false, 0.2));
    ASSERT_EQ(live_billboards(2), 12u);
    for (const CBillboard* b : g_vertexMgrs[2]->m_billboards) {
        if (!b)
            continue;
        // The delay is passed as a positive 0.2 and stored as a negative elapsed time.
        EXPECT_DOUBLE_EQ(b->m_elapsed, -0.2);
        EXPECT_FALSE(b->m_zEnable);
        EXPECT_LE(b->m_params.color >> 24, 255u);
    }
}

TEST_F(StormTest, FireImpactReturnsOne)
{
    EXPECT_EQ(SpawnFireImpact(kAt, false, true, 0.6, 2.0f, 4.0f), 1);
    // The 11 parts of the first impact are counted before the second call adds its own.
    EXPECT_EQ(live_billboards(5), 1u + 1u + 8u + 1u);
    EXPECT_EQ(SpawnFireImpact(kAt, true, true, 0.6, 2.0f, 4.0f), 1);
    EXPECT_EQ(live_billboards(2), 16u);
}

} // namespace
