// Skill hit 10, its recipes, the skill hit flash and the ball spark.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/skill_hit.h"

#include <cmath>

namespace {

using namespace effect_test;

// Creates skill hits and ball sparks on the shared effect engine, steps its clock by hand and
// inspects the effects, sprites and sounds that result. The hits join the engine as they are
// built, so the tests keep raw pointers and free nothing. Timed tests run a zero step first, then
// the steps that count. All this state is global, so a test that tries several recipes resets the
// engine between them to keep its counts apart.
class SkillHitTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};
const float kUp[3] = {0.0f, 1.0f, 0.0f};

TEST_F(SkillHitTest, OneStepToATwoTenthsRunsEveryStageItsNumberOfTimes)
{
    // The length follows the last argument: 0.5 gives 6 here, and the next test counts on 12 for
    // 1.0.
    auto* hit = new efEffect::CSkillHit10(kAt, kUp, true, 0.5f);
    EXPECT_FLOAT_EQ(hit->m_length, 6.0f);
    UpdateEffects(0);
    EXPECT_TRUE(played_sounds().empty());
    UpdateEffects(0.2);
    // Bells (2), running rings (2) and rising rings (2).
    EXPECT_EQ(count_effects<CEffectModel>(), 6);
    // Running-ring bases (2), swirls (13), rising-ring bases (2) and four bursts of eight sparks.
    EXPECT_EQ(live_billboards(5), 2u + 13u + 2u + 32u);
    EXPECT_TRUE(played(L"se910"));
    EXPECT_TRUE(played(L"ef704"));
    EXPECT_EQ(count_effects<efEffect::CSkillHit10>(), 1);
    // 0.2 + 0.15 reaches 0.35 s, where the hit ends and leaves the engine.
    UpdateEffects(0.15);
    EXPECT_EQ(count_effects<efEffect::CSkillHit10>(), 0);
}

TEST_F(SkillHitTest, LateSpawnsSitAtTheEndOfTheRunWithNothingLeftToGrow)
{
    new efEffect::CSkillHit10(kAt, kUp, false, 1.0f);
    UpdateEffects(0);
    UpdateEffects(0.34);
    UpdateEffects(0.01);  // the last tick of the swirls: sub-step time past 0.35
    EXPECT_TRUE(played_sounds().empty());
    int late = 0;
    // The height filter picks out the sprites spawned near the end of the run, at 0.9 x 12 = 10.8;
    // those lower down were made earlier.
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_params.position[1] > 10.79f) {
            ++late;
            EXPECT_NEAR(b->m_params.position[1], 0.9f * 12.0f, 1e-4f);
        }
    // Without this count the loop would pass even if no sprite had reached the filter.
    EXPECT_GT(late, 0);
}

TEST_F(SkillHitTest, BallSparksStartInvisibleAndFlyWithinReach)
{
    // Each spark draws its own alpha and reach, so twenty of them test the ranges better than one.
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(SpawnBallSpark(kAt, 0xFFC86432u, 0.3, 2.0f, 0.2f, false), nullptr);
    for (CBillboard* b : live_billboard_list(5)) {
        EXPECT_EQ(b->m_current.color, 0x00C86432u);
        EXPECT_GE(b->m_params.color >> 24, 128u);
        EXPECT_LT(b->m_params.color >> 24, 255u);
        // p1 is the end point of the flight. Its distance is the reach of 2.0 times 0.8 to 1.2, so
        // 1.6 to 2.4, with 1e-4 for float rounding.
        const float* to = b->m_tweens[kTweenPosition].p1;
        const float d = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
        EXPECT_GE(d, 1.6f - 1e-4f);
        EXPECT_LE(d, 2.4f + 1e-4f);
        EXPECT_FALSE(b->m_zEnable);
    }
}

TEST_F(SkillHitTest, RecipesPlaceTheirHits)
{
    SpawnSkillHit10Ring(kAt, 2.0f);
    EXPECT_EQ(count_effects<efEffect::CSkillHit10>(), 7);
    auto* first = first_effect<efEffect::CSkillHit10>();
    // A negative elapsed time is a delay: this hit begins 0.3 s after the spawn.
    EXPECT_DOUBLE_EQ(first->m_elapsed, -0.3);
    EXPECT_FLOAT_EQ(first->m_size, 0.1f * 0.7f * 2.0f);
    ResetEffectEngine();
    SpawnSkillHit10Row(kAt, 1.0f);
    std::vector<efEffect::CSkillHit10*> row;
    // The slots are walked in order, so the row's indices follow the order in which the hits were
    // made.
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* h = dynamic_cast<efEffect::CSkillHit10*>(g_effectSlots.entries[i]))
            row.push_back(h);
    ASSERT_EQ(row.size(), 7u);
    EXPECT_FLOAT_EQ(row[6]->m_position[0], -15.0f);
    EXPECT_NEAR(row[6]->m_elapsed, -0.45, 1e-12);
    EXPECT_TRUE(row[1]->m_sound);
    EXPECT_FALSE(row[3]->m_sound);
    ResetEffectEngine();
    EffectSpawnRequest r;
    r.id = 188;
    r.scale = 1.0f;
    SpawnEffectById(r);
    EXPECT_EQ(count_effects<efEffect::CSkillHit10>(), 7);
    EXPECT_TRUE(played(L"ef078c"));
}

TEST_F(SkillHitTest, TheSkillHitFlashEndsInItsFirstUpdateAndBigHitsAddATube)
{
    struct case_t {
        float scale;
        int tubes;
    };
    for (const case_t c : {case_t{2.5f, 1}, case_t{2.49f, 0}}) {
        ResetEffectEngine();
        auto* flash = new efEffect::CSkillHit1(kAt, c.scale);
        EXPECT_EQ(count_effects<CEffectModel>(), c.tubes) << c.scale;
        // The slot is read now because the update below deletes the flash; afterwards its pointer
        // may be compared but not followed.
        const std::int32_t slot = flash->m_slot;
        UpdateEffects(0);
        EXPECT_FALSE(still_registered(flash, slot));
        EXPECT_EQ(count_effects<CEffectModel>(), c.tubes + 2);
        // A ring, ten sparks and five rays.
        EXPECT_EQ(live_billboards(5), 16u);
    }
}

} // namespace
