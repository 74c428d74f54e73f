// Smoke: the test smoke's clusters and setters, the smoke burst and the smoke column's ticks.
#include "tests/effect/effect_test_support.h"

#include "effect/engine/billboard.h"
#include "effect/engine/vertex_mgr.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/smoke_test.h"

namespace {

using effect_test::EffectTest;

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
    ASSERT_EQ(g_effectSlots.entries[smoke->m_slot], smoke);
    smoke->SetAlpha(128);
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
    double e = 0.2;
    int steps = 0;
    // The pointer is only compared: the engine deletes the column in the step that ends it.
    while (g_effectSlots.entries[slot] == column && steps < 100) {
        UpdateEffects(1.0 / 60.0);
        e += 1.0 / 60.0;
        ++steps;
        const std::uint32_t now = live_billboards(2);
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
        EXPECT_FLOAT_EQ(b->m_params.position[1], 0.25f);
        EXPECT_DOUBLE_EQ(b->m_elapsed, -0.5);
    }
}

} // namespace
