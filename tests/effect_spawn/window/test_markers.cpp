// Circle traps, twinkles, magic barriers and encounter markers.
#include <algorithm>

#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect/visual/markers.h"

namespace {

using namespace effect_test;

// Checks how the ground and encounter markers make their billboards: the history a trap starts
// with, what the update mask and alpha 0 hold back, and which colours a marker takes on. Pieces
// are counted by billboard group, 2 for discs and 5 for most others. Markers registered by hand
// are unregistered before they are deleted, so that the engine keeps no pointer to them.
class MarkerTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(MarkerTest, CircleTrapShowsASecondOfHistoryFromItsFirstFrame)
{
    auto* trap = new efEffect::CCircleTrap(kAt, 2.0f);
    EXPECT_EQ(trap->m_flags & EFFECT_REGISTERED, 0u);
    // The constructor has already run the trap's clock to 1.0 and made the pieces of that second,
    // which is why there are billboards before any update.
    EXPECT_DOUBLE_EQ(trap->m_elapsed, 1.0);
    EXPECT_EQ(live_billboards(2), 5u);              // discs
    EXPECT_EQ(live_billboards(5), 10u + 1u + 10u);  // rings, the wide circle, balls
    trap->Register(1);
    UpdateEffects(0);  // pieces older than their lives end at once
    // Three of the five discs and six of the ten rings have outlived their time; the wide circle
    // and all ten balls stay.
    EXPECT_EQ(live_billboards(2), 2u);
    EXPECT_EQ(live_billboards(5), 4u + 1u + 10u);
    trap->Unregister();
    delete trap;
}

TEST_F(MarkerTest, MaskedStepsAndAlphaZeroMakeNothing)
{
    auto* trap = new efEffect::CCircleTrap(kAt, 2.0f);
    auto* twinkle = CreateTwinkle(kAt, 2.0f);
    const float colour_at[3] = {0, 0, 0};
    auto* barrier = new efEffect::CMagicBarrier(colour_at, 2.0f, 0xC8C85032u, 255, 5, 1);
    // The trap and the twinkle are registered by hand, while the barrier was given 1 as its last
    // argument.
    trap->Register(1);
    twinkle->Register(1);
    trap->m_updateMask = twinkle->m_updateMask = barrier->m_updateMask = kEffectMaskActor;
    // The pieces made by a step: live billboards that were not there before it.
    const auto made_by = [](double dt) {
        // Comparing pointers, not totals, matters here: old pieces may end in the same step and
        // would hide new ones in a plain difference of counts.
        const std::vector<CBillboard*> before = live_billboard_list_all();
        UpdateEffects(dt);
        int made = 0;
        for (CBillboard* b : live_billboard_list_all())
            if (std::find(before.begin(), before.end(), b) == before.end())
                ++made;
        return made;
    };
    UpdateEffects(0);
    // This is the control: without it the two checks for zero would also pass for markers that
    // never make anything.
    EXPECT_GT(made_by(1.0), 0) << "unmasked, the markers make their pieces";
    g_effectUpdateMask = kEffectMaskPlain;
    EXPECT_EQ(made_by(1.0), 0) << "a masked step makes nothing";
    // The mask is opened again before the alphas go to 0, so that the next zero can only come from
    // the alpha.
    g_effectUpdateMask = kEffectMaskAll;
    trap->SetAlpha(0);
    twinkle->SetAlpha(0);
    barrier->SetAlpha(0);
    EXPECT_EQ(made_by(0.5), 0) << "at alpha 0 nothing is made";
    for (CEffect* e : {static_cast<CEffect*>(trap), static_cast<CEffect*>(twinkle), static_cast<CEffect*>(barrier)}) {
        e->Unregister();
        delete e;
    }
}

TEST_F(MarkerTest, TwinkleCrossesStayGreyAndTakeOnlyTheAlpha)
{
    auto* twinkle = CreateTwinkle(kAt, 2.0f);
    twinkle->Register(1);
    // Half alpha and pure red: the red must not reach the crosses, the alpha must.
    twinkle->SetColor(0x80FF0000u);
    UpdateEffects(0);
    UpdateEffects(0.45);
    ASSERT_EQ(live_billboards(5), 2u);
    for (const CBillboard* cross : g_vertexMgrs[5]->m_billboards) {
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(cross->m_params.color & 0x00FFFFFFu, 0x505050u);
        // The crosses' own alpha lies between 180 and 255 and is scaled by 128 / 255, so the peak
        // lies between about 0.350 and 0.502. The 1 taken off the lower bound allows for rounding
        // down to a whole alpha step.
        EXPECT_LE(cross->m_tweens[kTweenAlpha].p1[0], 128.0f / 255.0f);
        EXPECT_GE(cross->m_tweens[kTweenAlpha].p1[0], (180.0f * 128.0f / 255.0f - 1.0f) / 255.0f);
    }
    twinkle->Unregister();
    delete twinkle;
}

TEST_F(MarkerTest, EncounterStreamsEvenAtAlphaZero)
{
    auto* marker = new efEffect::CEncount(kAt, 1.0f, 255, 1);
    marker->SetColor(0xFF00FF00u);
    // The marker ignores the colour it is given, and unlike the trap, the twinkle and the barrier
    // it goes on making pieces at alpha 0.
    EXPECT_EQ(marker->m_colour, 0u);
    marker->SetAlpha(0);
    UpdateEffects(0);
    UpdateEffects(0.21);  // four, two, one and one ticks of the four streams
    EXPECT_GT(live_billboards(5) + live_billboards(2), 0u);
    EXPECT_NE(marker->m_flags & EFFECT_REGISTERED, 0u);
}

TEST_F(MarkerTest, BarrierSparksRiseAboveItAndTurnWhiteInModeSix)
{
    auto* barrier = new efEffect::CMagicBarrier(kAt, 2.0f, 0x80000000u, 255, 6, 0);
    CBillboard* spark = SpawnBarrierSpark(*barrier, 0.9);
    ASSERT_NE(spark, nullptr);
    // The height equals the barrier's size of 2.0, with the barrier standing at y = 0.
    EXPECT_FLOAT_EQ(spark->m_params.position[1], 2.0f);
    EXPECT_EQ(spark->m_params.color, 0x80FFFFFFu);
    EXPECT_DOUBLE_EQ(spark->m_elapsed, 0.9);
    // Only the mode changes on the same barrier, so the colour difference comes from it. Mode 6
    // keeps the alpha of 0x80 and turns black into white; mode 5 keeps the barrier's colour.
    barrier->m_mode = 5;
    EXPECT_EQ(SpawnBarrierSpark(*barrier, 0.0)->m_params.color, 0x80000000u);
    delete barrier;
}

} // namespace
