// Status clouds, magic squares and skill auras; tornadoes and sonic gusts.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect/visual/smoke.h"
#include "effect/visual/status.h"
#include "effect/visual/wind.h"

namespace {

using namespace effect_test;

// Spawns clouds, auras and wind effects, steps the clock and counts what they leave in the
// engine's slots and billboard batches. StatusTest covers clouds, magic squares and skills,
// WindTest tornadoes and gusts. Loops that try several inputs reset the engine before each one,
// because the counts take in everything alive. The updates are placed around a tick or an end, so
// that a change of period, cap or lifetime shows up as a wrong count.
class StatusTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(StatusTest, StatusCloudWithoutRiseMakesOnlyItsCloud)
{
    // Zero and a negative rise are treated alike: the cloud is made and the smoke column left out.
    // The spawn with a rise of 1 below gets its column at height 1.
    for (float rise : {0.0f, -1.0f}) {
        ResetEffectEngine();
        SpawnStatusCloud(kAt, 0xA032C832u, rise, 3.0f, 0x7832C832u, 5);
        EXPECT_EQ(count_effects<efEffect::CSmoke>(), 0) << rise;
        EXPECT_EQ(count_effects<efEffect::CBatStatus>(), 1) << rise;
    }
    ResetEffectEngine();
    SpawnStatusCloud(kAt, 0xA032C832u, 1.0f, 3.0f, 0x7832C832u, 5);
    auto* column = first_effect<efEffect::CSmoke>();
    ASSERT_NE(column, nullptr);
    EXPECT_FLOAT_EQ(column->m_position[1], 1.0f);
    // The column starts 0.2 s into its life, not at zero and not delayed.
    EXPECT_DOUBLE_EQ(column->m_elapsed, 0.2);
}

TEST_F(StatusTest, RainbowCloudOfSizeThreeMakesSixStreamsSixColumnsFiveClouds)
{
    SpawnStatusCloudRainbow(kAt, 3.0f);
    EXPECT_EQ(count_effects<efEffect::CBatStatus>(), 5);
    EXPECT_EQ(count_effects<efEffect::CSmoke>(), 6);
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        // The cast gives null for an empty slot and for effects of other types, so only the smoke
        // columns are measured.
        if (auto* column = dynamic_cast<efEffect::CSmoke*>(g_effectSlots.entries[i])) {
            EXPECT_FLOAT_EQ(column->m_position[1], 1.0f);
        }
    }
    // Three dark streams of kind 2 and three white ones of kind 5, thirty balls each.
    EXPECT_EQ(live_billboards(2), 90u);
    EXPECT_EQ(live_billboards(5), 90u);
}

TEST_F(StatusTest, ZeroSizeStreamsTakeTheDefaultSizeAndNoColumn)
{
    SpawnStatusCloudBlack(kAt, 0.0f);
    EXPECT_EQ(count_effects<efEffect::CSmoke>(), 0);
    EXPECT_EQ(count_effects<efEffect::CBatStatus>(), 1);
    // Three streams of thirty balls are still made at size zero. The default size of 1.8 puts ball
    // heights between 2 x 0.2 x 1.8 = 0.72 and 2 x 0.4 x 1.8 = 1.44.
    ASSERT_EQ(live_billboards(5), 90u);
    // Ball heights are 2 z with z = (0.2 + 0.2 u) x 1.8.
    for (const CBillboard* ball : g_vertexMgrs[5]->m_billboards) {
        // The batch's list can hold null entries, which must be skipped before reading.
        if (!ball)
            continue;
        EXPECT_GE(ball->m_params.size[1], 2.0f * 0.2f * 1.8f - 1e-5f);
        EXPECT_LE(ball->m_params.size[1], 2.0f * 0.4f * 1.8f + 1e-5f);
    }
}

TEST_F(StatusTest, BatStatusChoosesByTheTimeAfterTheStep)
{
    auto* cloud = new efEffect::CBatStatus(kAt, 0xA032C832u, 0x7832C832u, 5);
    UpdateEffects(0);
    // The whole step of 0.68 s makes smoke only. The choice uses the time reached after the step,
    // so the next 0.04 s, ending at 0.72 s, gives a bubble.
    UpdateEffects(0.68);
    const std::uint32_t smoke_puffs = live_billboards(2);
    EXPECT_GT(smoke_puffs, 0u);
    EXPECT_EQ(live_billboards(5), 0u);
    UpdateEffects(0.04);  // the tick at 0.72 is a bubble
    EXPECT_EQ(live_billboards(5), 1u);
    ASSERT_NE(dynamic_cast<CBBSprite*>(g_vertexMgrs[5]->m_billboards[0]), nullptr);
    const std::int32_t slot = cloud->m_slot;
    UpdateEffects(0.5);
    EXPECT_FALSE(still_registered(cloud, slot));
    EXPECT_EQ(played_sounds().size(), 2u);
}

TEST_F(StatusTest, MagicSquareRingAngleAndDurationEnd)
{
    struct case_t {
        double duration;
        bool ring;
    };
    // Both squares reach 1.0 s, the moment of the ring. The one lasting 2 s adds it; for the one
    // lasting 1 s the end comes first and no ring is made.
    for (const case_t c : {case_t{2.0, true}, case_t{1.0, false}}) {
        ResetEffectEngine();
        auto* square = new efEffect::CMagicSquare(kAt, 2.0f, 0x506464C8u, 1.0f, 0, c.duration);
        const std::int32_t slot = square->m_slot;
        UpdateEffects(0);
        UpdateEffects(0.9);
        const std::uint32_t before = live_billboards(5);
        UpdateEffects(0.1);
        if (!c.ring) {
            EXPECT_FALSE(still_registered(square, slot));
            EXPECT_EQ(live_billboards(5), before);
            continue;
        }
        ASSERT_EQ(live_billboards(5), before + 1);
        const CBillboard* ring = nullptr;
        for (const CBillboard* b : g_vertexMgrs[5]->m_billboards)
            if (b && b->m_params.angle == 1.0f)
                ring = b;
        ASSERT_NE(ring, nullptr);
        EXPECT_FLOAT_EQ(ring->m_tweens[kTweenAngle].p1[0], 1.2f);
    }
}

TEST_F(StatusTest, MagicSquareKeptAliveByItsOwner)
{
    auto* square = new efEffect::CMagicSquare(kAt, 2.0f, 0x506464C8u, -1.0f, 0, 0.5);
    const std::int32_t slot = square->m_slot;
    // A set alpha keeps the square alive at 2 s although its duration is 0.5 s. From then on the
    // owner ends it, by setting alpha 0, which takes effect at the next update.
    square->SetAlpha(128);
    UpdateEffects(0);
    UpdateEffects(2.0);
    EXPECT_TRUE(still_registered(square, slot));
    square->SetAlpha(0);
    UpdateEffects(1.0 / 60);
    EXPECT_FALSE(still_registered(square, slot));
}

TEST_F(StatusTest, SkillAtRateTwoRingsEveryTwentiethAndEndsWithTheFourth)
{
    auto* skill = new efEffect::CSkill(kAt, 3.0f, 12.0f, 0x6464C8u, 0, 2.0);
    const std::int32_t slot = skill->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.01);
    EXPECT_EQ(live_billboards(5), 1u);  // one streak, no ring yet
    // The time is now 0.055 s, just past the first ring at 0.05 s.
    UpdateEffects(0.045);
    EXPECT_EQ(skill->m_ringsMade, 1);
    UpdateEffects(1.0);  // one long step: the remaining three rings at once, never more
    EXPECT_EQ(skill->m_ringsMade, 4);
    EXPECT_FALSE(still_registered(skill, slot));
    // The four ring models outlive the skill that made them.
    EXPECT_EQ(count_effects<CEffectModel>(), 4);
}

TEST_F(StatusTest, SkillStoppedByItsOwnerEndsAtItsNextUpdate)
{
    auto* skill = new efEffect::CSkill(kAt, 3.0f, 12.0f, 0x6464C8u, 0, 1.0);
    const std::int32_t slot = skill->m_slot;
    UpdateEffects(0);
    // No ring has been made yet, so the end comes from the alpha alone and not from the ring
    // count.
    skill->SetAlpha(0);
    UpdateEffects(1.0 / 60);
    EXPECT_FALSE(still_registered(skill, slot));
}

class WindTest : public EffectTest {};

TEST_F(WindTest, LowTornadoMakesPuffsOnlyAndEndsAfterItsRate)
{
    // Too low for a swirl, so the total is 0 and puffs are all it makes: at 0.133, 0.267, 0.4 and
    // 0.533 s, four by 0.6 s.
    auto* tornado = new efEffect::CTornado(kAt, 10.8f, 0.16f);
    EXPECT_EQ(tornado->m_swirlTotal, 0);
    const std::int32_t slot = tornado->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.6);
    EXPECT_EQ(live_billboards(2), 4u);  // puffs every 0.2 / 1.5 s
    EXPECT_TRUE(still_registered(tornado, slot));
    UpdateEffects(0.1);
    EXPECT_FALSE(still_registered(tornado, slot));
}

TEST_F(WindTest, LongStepMakesFiveSwirlsATickButNoMoreThanTheTotal)
{
    auto* tornado = new efEffect::CTornado(kAt, 10.8f, 36.0f);
    EXPECT_EQ(tornado->m_swirlTotal, 216);
    UpdateEffects(0);
    UpdateEffects(0.045);  // three ticks of 1/75 s
    EXPECT_EQ(tornado->m_swirlsMade, 15);
    // At five a tick, 43 ticks make 215 swirls and the 44th may add only one. By 0.645 s 48 ticks
    // have passed, which would be 240 without the cap.
    UpdateEffects(0.6);
    EXPECT_EQ(tornado->m_swirlsMade, 216);
    // Reaching the total does not end the tornado; it lives on until its time is up, between 0.645
    // and 0.745 s.
    EXPECT_EQ(count_effects<efEffect::CTornado>(), 1);
    UpdateEffects(0.1);
    EXPECT_EQ(count_effects<efEffect::CTornado>(), 0);
}

TEST_F(WindTest, MoveTornadoDriftsItsCarrierAndEndsWithIt)
{
    auto* column = new efEffect::CMoveTornado(kAt, 1.0f, 2.0f, 0, 5.0f, 0.0);
    ASSERT_NE(column->m_carrier, nullptr);
    EXPECT_DOUBLE_EQ(column->m_carrier->m_lifetime, 3.0);
    // All the puffs exist before the first update, made by the constructor.
    EXPECT_EQ(live_billboards(2), 120u);
    const std::int32_t slot = column->m_slot;
    UpdateEffects(0);
    UpdateEffects(1.5);
    // A drift of 5 units a second for 1.5 s gives 7.5 along x. The carrier lives 3 s, so the
    // column is gone at 3.1 s.
    EXPECT_NEAR(column->m_carrier->m_current.position[0], 7.5f, 1e-4f);
    std::vector<EffectScreenRect> rects;
    column->AddScreenRects(&rects);
    EXPECT_EQ(rects.size(), 1u);
    UpdateEffects(1.6);
    EXPECT_FALSE(still_registered(column, slot));
}

TEST_F(WindTest, SonicGustAlphaDelayAndPulses)
{
    auto* gust = new efEffect::CWindSonic(kAt, 1.0f, 0, false, 0.6f, 0.5);
    // 0.6 x 255 = 153. The three sounds are also created at once, although the gust itself waits
    // 0.5 s.
    EXPECT_EQ(gust->m_alpha, 153);
    ASSERT_EQ(count_effects<CSoundEffect>(), 3);
    const std::int32_t slot = gust->m_slot;
    // No zero-length update is needed here: the update that ends the delay counts as the first,
    // and the puff comes with the one after it.
    UpdateEffects(0.49);
    EXPECT_EQ(live_billboards(5), 0u);
    UpdateEffects(0.02);  // the delay is over: the first update
    UpdateEffects(0.015);
    ASSERT_EQ(live_billboards(5), 1u);
    EXPECT_EQ(g_vertexMgrs[5]->m_billboards[0]->m_params.color >> 24, 120u);
    UpdateEffects(0.6);  // puffs, burst and both pulses: the second pulse ends it
    EXPECT_FALSE(still_registered(gust, slot));
}

} // namespace
