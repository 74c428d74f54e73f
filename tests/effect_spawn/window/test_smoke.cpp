// Smoke: the test smoke's clusters and setters, the smoke burst and the smoke column's ticks.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/smoke_test.h"

#include <cmath>

namespace {

using effect_test::EffectTest;

// Drives smoke, explosion, streak and column effects through hand-picked time steps and checks how
// many puffs come out, where they sit and when their emitter ends. Emitters and puffs are
// separate: an emitter sits in an effect slot, while its puffs are sprites held by a manager per
// kind, which may not exist yet and then counts as zero. Several tests write an emitter's elapsed
// time directly to start in the middle of its run. An emitter is deleted in the step that ends it,
// so tests save its slot first and later only compare the pointer.
std::uint32_t live_billboards(int kind) { return g_vertexMgrs[kind] ? g_vertexMgrs[kind]->LiveCount() : 0; }

class SmokeTest : public EffectTest {
protected:
    efEffect::CSmokeTest* make_smoke()
    {
        const float at[3] = {0, 0, 0};
        auto* smoke = new efEffect::CSmokeTest(reinterpret_cast<const float(&)[3]>(at), 1.0f);
        UpdateEffects(0);  // the first update of every effect has step 0
        return smoke;
    }
};

TEST_F(SmokeTest, FourEmissionsBetweenFiveAndTwentyFiveHundredths)
{
    efEffect::CSmokeTest* smoke = make_smoke();
    // Starting at 0.05 makes the step cover 0.05 to 0.25 s, which holds the emissions at 0.10,
    // 0.15, 0.20 and 0.25.
    smoke->m_elapsed = 0.05;
    UpdateEffects(0.2);
    EXPECT_EQ(live_billboards(2), 12u);  // four clusters of three puffs
    EXPECT_EQ(LiveEffectCount(), 2u);    // the smoke and the puffs' manager
}

TEST_F(SmokeTest, AlphaZeroPausesTheEmissionWithoutEndingIt)
{
    efEffect::CSmokeTest* smoke = make_smoke();
    smoke->SetAlpha(0);
    UpdateEffects(0.5);
    EXPECT_EQ(live_billboards(2), 0u);
    // This has to be an ASSERT: the smoke is used again below, and the pointer would dangle if the
    // pause had ended it.
    ASSERT_EQ(g_effectSlots.entries[smoke->m_slot], smoke);
    smoke->SetAlpha(128);
    // 0.06 s is just long enough to cross one emission of the 0.05 s rhythm, so one cluster of
    // three appears.
    UpdateEffects(0.06);
    ASSERT_EQ(live_billboards(2), 3u);
    for (const CBillboard* b : g_vertexMgrs[2]->m_billboards) {
        EXPECT_EQ(b->m_params.color, 0x40808080u);  // 0x80 x 128 / 255, colour kept
        EXPECT_EQ(b->m_current.color >> 24, 0u);   // hidden until its first update
    }
}

TEST_F(SmokeTest, MovedSmokeEmitsAroundItsNewPoint)
{
    efEffect::CSmokeTest* smoke = make_smoke();
    const float far_away[3] = {100, 0, 0};
    smoke->SetPosition(far_away);
    UpdateEffects(0.06);
    ASSERT_EQ(live_billboards(2), 3u);
    for (const CBillboard* b : g_vertexMgrs[2]->m_billboards) {
        // The puffs scatter around the emitter by less than 4 on this axis, far from the old point
        // at 0.
        EXPECT_GT(b->m_params.position[0], 96.0f);
        EXPECT_LT(b->m_params.position[0], 104.0f);
    }
}

TEST_F(SmokeTest, ColumnEmitsOneOrTwoPuffsEachSixtiethAndEndsAtSixTenths)
{
    const float at[3] = {0, 0, 0};
    efEffect::CSmoke* column = SpawnSmokeColumn(at, 0xFFF0F0F0u, 1.0f);
    EXPECT_DOUBLE_EQ(column->m_elapsed, 0.2);
    const std::int32_t slot = column->m_slot;
    UpdateEffects(0);
    std::uint32_t before = live_billboards(2);
    // Follows the column's own clock from its 0.2 s start with the same additions, so that both
    // round alike.
    double e = 0.2;
    int steps = 0;
    // The pointer is only compared: the engine deletes the column in the step that ends it.
    while (g_effectSlots.entries[slot] == column && steps < 100) {
        UpdateEffects(1.0 / 60.0);
        e += 1.0 / 60.0;
        ++steps;
        const std::uint32_t now = live_billboards(2);
        // A step holds 0.01667 / 0.012 = 1.39 intervals, hence one or two puffs. The first, from
        // 0.2 to 0.2167, crosses 0.204 and 0.216 and makes two; the next, to 0.2333, crosses 0.228
        // and makes one. The difference equals the puffs made as long as none ends during the run.
        EXPECT_EQ(now - before, EveryCount(0.012, e, 1.0 / 60.0)) << "step " << steps;
        EXPECT_GE(now - before, 1u) << "step " << steps;
        EXPECT_LE(now - before, 2u) << "step " << steps;
        before = now;
    }
    // From 0.2 to 0.6 in sixtieths: 24 steps, one more when the sum falls just short of 0.6.
    EXPECT_GE(steps, 24);
    EXPECT_LE(steps, 25);
}

TEST_F(SmokeTest, BurstThrowsTwoRaisedPuffsStartingAtTheGivenTime)
{
    const float at[3] = {0, 0, 0};
    EXPECT_TRUE(SpawnSmokeBurst(at, 0xA0F0F0F0u, 1.0f, nullptr, -0.5));
    ASSERT_EQ(live_billboards(2), 2u);
    for (const CBillboard* b : g_vertexMgrs[2]->m_billboards) {
        // The lift is a quarter of the scale, here 0.25 x 1.
        EXPECT_FLOAT_EQ(b->m_params.position[1], 0.25f);
        EXPECT_DOUBLE_EQ(b->m_elapsed, -0.5);
    }
}

TEST_F(SmokeTest, ExplosionRingPlacesEachTicksPuffsAtItsRadius)
{
    const float at[3] = {0, 0, 0};
    auto* ring = new efEffect::CExplode(at, 4.0f, 0.0f, 10.0f, false, 0xFFFFFFFFu, -1, false, 0.5);
    UpdateEffects(0);
    // Halfway through the 0.5 s run the ring has grown from 0 to 5 of its 10. Each puff lands at
    // 0.8 to 1.2 times that radius, so between 4 and 6.
    ring->m_elapsed = 0.25;
    UpdateEffects(0.1);
    ASSERT_EQ(live_billboards(5), 4u);
    for (const CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        const float r = std::hypot(b->m_params.position[0], b->m_params.position[2]);
        EXPECT_GE(r, 5.0f * 0.8f - 1e-4f);
        EXPECT_LE(r, 5.0f * 1.2f + 1e-4f);
        EXPECT_EQ(b->m_params.position[1], 0.0f);
        EXPECT_FALSE(b->m_zEnable);
        EXPECT_EQ(b->m_current.color >> 24, 0u);
    }
}

TEST_F(SmokeTest, ShortExplosionLivesUntilItsFirstPuff)
{
    const float at[3] = {0, 0, 0};
    auto* quick = new efEffect::CExplode(at, 4.0f, 0.0f, 10.0f, false, 0xFFFFFFFFu, -1, false, 0.01);
    const std::int32_t slot = quick->m_slot;
    UpdateEffects(0);
    // This is already past the duration of 0.01 s, yet the explosion must stay until a tick has
    // made its puffs.
    UpdateEffects(0.05);
    EXPECT_EQ(g_effectSlots.entries[slot], quick);
    UpdateEffects(0.05);  // the first tick at 0.1 s
    EXPECT_NE(g_effectSlots.entries[slot], quick);
    EXPECT_EQ(live_billboards(5), 4u);
}

TEST_F(SmokeTest, ConcentratingStreakAlphasStayWithinTheirRange)
{
    const float at[3] = {0, 0, 0};
    new efEffect::CConcentrate(at, 0xFF6464C8u, 0, 5, 0.15, 0.005, 40.0f, 0.2f);
    UpdateEffects(0);
    // One streak every 0.005 s makes 20 in 0.1 s.
    UpdateEffects(0.1);
    ASSERT_EQ(live_billboards(5), 20u);
    for (const CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        EXPECT_GE(b->m_params.color >> 24, 200u);
        EXPECT_LE(b->m_params.color >> 24, 254u);
        EXPECT_GE(b->m_params.pivot[1], 1.1f);
        EXPECT_LE(b->m_params.pivot[1], 1.8f);
    }
}

TEST_F(SmokeTest, SmokeBallOfRateTwoLivesHalfASecond)
{
    const float at[3] = {0, 0, 0};
    // The last argument is a rate, so the life is 1 / 2.0 = 0.5 s. The steps below stop at 0.49,
    // still alive, and at 0.51, ended.
    auto* ball = new efEffect::CSmokeBall(at, 0, 0, 0, 2.0);
    const std::int32_t slot = ball->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.1);
    EXPECT_EQ(live_billboards(2), 10u * 3);  // a triple every 0.01 s
    UpdateEffects(0.39);
    EXPECT_EQ(g_effectSlots.entries[slot], ball);
    UpdateEffects(0.02);
    EXPECT_NE(g_effectSlots.entries[slot], ball);
}

TEST_F(SmokeTest, ExplosionMakesRingsColumnsPuffsAndTwoSounds)
{
    const float at[3] = {0, 0, 0};
    SpawnExplosion(at, 0xC8C85032u, 10.0f);
    std::uint32_t rings = 0, columns = 0, explodes = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        CEffect* e = g_effectSlots.entries[i];
        // A cast to the wrong type gives null, so each comparison adds 0 or 1 to its counter.
        rings += dynamic_cast<CEffectModel*>(e) != nullptr;
        columns += dynamic_cast<efEffect::CSmoke*>(e) != nullptr;
        if (auto* x = dynamic_cast<efEffect::CExplode*>(e)) {
            ++explodes;
            EXPECT_FLOAT_EQ(x->m_puffSize, 6.5f);
            // The long decimal is 0.8f widened to double; a plain 0.8 would fail this comparison.
            EXPECT_DOUBLE_EQ(x->m_duration, 0.800000011920929);
        }
    }
    EXPECT_EQ(rings, 2u);
    EXPECT_EQ(columns, 2u);
    EXPECT_EQ(explodes, 1u);
    EXPECT_EQ(effect_test::played_sounds().size(), 2u);
}

} // namespace
