// The laser beam, the shikigami and Merrith's thrust.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/combo.h"
#include "effect/visual2/laser.h"
#include "effect/visual2/merrith.h"

#include <cmath>

namespace {

using namespace effect_test;

class LaserTest : public EffectTest {};

const float kAt[3] = {0.0f, 1.0f, 0.0f};

// Counts the beam's root flashes by their colour, adding 1 for each match. It sees every such
// billboard that is still alive, so it is a total and not the number made by the last step.
int roots()
{
    int n = 0;
    for (CBillboard* b : live_billboard_list(5))
        n += b->m_params.color == 0x78C86432u;
    return n;
}

TEST_F(LaserTest, AStepFromNoughtToPointOneTwoMakesTwoRootSpawns)
{
    new efEffect::CLaser(kAt, 2.0f, 2.0, 0.0f, 200.0f);
    UpdateEffects(0.0);
    EXPECT_EQ(roots(), 0);
    // The step passes two spawn times at once and must make both flashes. Each also brings one
    // effect model, so the models can stand in for the spawns in the next test.
    UpdateEffects(0.12);
    EXPECT_EQ(roots(), 2);
    EXPECT_EQ(count_effects<CEffectModel>(), 2);
}

TEST_F(LaserTest, RootSpawnsStopAtNinetyPercentAndTheLaserEndsAtItsDuration)
{
    new efEffect::CLaser(kAt, 2.0f, 2.0, 0.0f, 200.0f);
    auto* laser = first_effect<efEffect::CLaser>();
    const std::int32_t slot = laser->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(1.79);
    // Counting first and subtracting later leaves just the models made by the next step. Spawning
    // stops at 1.8, ninety percent of the duration of 2.0, and that moment lies inside the step.
    const int before = count_effects<CEffectModel>();
    UpdateEffects(0.2);  // 1.79 to 1.99: only the spawns of 1.79 and 1.84 are within 1.8
    EXPECT_EQ(count_effects<CEffectModel>() - before, 1);
    EXPECT_TRUE(still_registered(laser, slot));
    // The steps add up to 1.79 + 0.2 + 0.01 = 2.0, which is the duration itself. The laser has to
    // end on reaching it, not one step later.
    UpdateEffects(0.01);
    EXPECT_FALSE(still_registered(laser, slot));
}

TEST_F(LaserTest, TheBeamLiesAlongTheFacingForTheWholeDuration)
{
    new efEffect::CLaser(kAt, 2.0f, 2.0, 1.5707964f, 200.0f);
    CPrimitive* beam = nullptr;
    // The beam already exists when the constructor returns, so no update is needed. White alone
    // does not identify it; it must be a primitive as well.
    for (CBillboard* b : live_billboard_list(5))
        if (auto* p = dynamic_cast<CPrimitive*>(b); p && b->m_params.color == 0xFFFFFFFFu)
            beam = p;
    ASSERT_NE(beam, nullptr);
    // A facing of half a turn of pi, 1.5707964, points along positive x: the sine goes to x and
    // the cosine to z.
    EXPECT_NEAR(beam->m_axis[0], 1.0f, 1e-6f);
    EXPECT_NEAR(beam->m_axis[2], 0.0f, 1e-6f);
    EXPECT_TRUE(beam->m_alignToAxis && beam->m_faceCamera);
    EXPECT_DOUBLE_EQ(beam->m_lifetime, 2.0);
    EXPECT_FLOAT_EQ(beam->m_params.uv[3], 25.0f);  // the texture repeats along 200 units
}

TEST_F(LaserTest, EasingsOvershootAndHold)
{
    EXPECT_FLOAT_EQ(EaseOvershootSettle(0.0), 0.0f);
    // The curve starts at 0, shoots up to 3 at 0.3, is back to 1 at 0.6 and holds 1 from there.
    EXPECT_NEAR(EaseOvershootSettle(0.3), 3.0f, 1e-5f);
    EXPECT_NEAR(EaseOvershootSettle(0.6), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(EaseOvershootSettle(0.9), 1.0f);
    // The rise is quicker than the fall: half height is reached 0.025 after the start, but again
    // as early as 0.05 before the end.
    EXPECT_FLOAT_EQ(EasePlateau10(0.025), 0.5f);
    EXPECT_FLOAT_EQ(EasePlateau10(0.5), 1.0f);
    EXPECT_NEAR(EasePlateau10(0.95), 0.5f, 1e-5f);
}

TEST_F(LaserTest, TheShikigamiWaitsWithItsRings)
{
    SpawnShikigami(kAt, 2.0f);
    const auto combos = all_effects_of<efEffect::CCombo>();
    ASSERT_EQ(combos.size(), 2u);
    for (const efEffect::CCombo* c : combos)
        EXPECT_DOUBLE_EQ(c->m_elapsed, -0.7);
    EXPECT_FALSE(played(L"ef082"));
}

TEST_F(LaserTest, MerrithsThrustAtScaleNoughtTakesSixAndEndsWithItsTenthRingStep)
{
    EffectSpawnRequest r;
    r.id = 560;
    r.scale = 0.0f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    auto* thrust = first_effect<efEffect::CMerrithSkill7>();
    ASSERT_NE(thrust, nullptr);
    // A scale of 0 is replaced by 6, and the size of 30 is five times that.
    EXPECT_FLOAT_EQ(thrust->m_size, 30.0f);
    EXPECT_NEAR(thrust->m_direction[2], 1.0f, 1e-6f);
    const std::int32_t slot = thrust->m_slot;
    UpdateEffects(0.0);
    // Streaks of this colour may exist before the timed step, so they are counted first and the
    // increase is what is tested.
    int before = 0;
    for (CBillboard* b : live_billboard_list(5))
        before += b->m_params.color == 0x78C86432u;
    UpdateEffects(0.25);
    int streaks = 0;
    for (CBillboard* b : live_billboard_list(5))
        streaks += b->m_params.color == 0x78C86432u;
    EXPECT_EQ(streaks - before, 25);
    EXPECT_FALSE(still_registered(thrust, slot));
}

TEST_F(LaserTest, OnlyTheSmokyThrustPuffs)
{
    for (int id : {560, 635}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        r.scale = 1.0f;
        SpawnEffectById(r);
        int puffs = 0;
        // The mask leaves out the alpha byte, so puffs are found by their colour however
        // transparent they are.
        for (CBillboard* b : live_billboard_list(5))
            puffs += (b->m_params.color & 0xFFFFFFu) == 0xC85032u;
        EXPECT_EQ(puffs, id == 635 ? 32 : 0) << id;
    }
}

} // namespace
