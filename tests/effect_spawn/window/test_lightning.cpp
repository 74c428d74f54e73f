// The black hole, energy shells, the thunder storm and volts, the railgun and the planet spark.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/thunder.h"
#include "effect_spawn/spawn_builders.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/lightning_volt.h"
#include "effect/visual/railgun.h"
#include "effect/visual/thunder_beam.h"

#include <cmath>
#include <set>

namespace {

using namespace effect_test;

// Drives the lightning effects with fixed time steps and checks what they leave in the shared
// effect slots and billboard groups. A timed test builds an effect with new, runs UpdateEffects(0)
// as the first step and then takes longer ones, counting what has been made so far. The slots, the
// billboard groups and the update mask are globals, so a test that runs several cases resets the
// engine between them. Effects that come back unregistered are deleted by hand.
class LightningTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(LightningTest, BlackHoleOpensOnceAtAHundredthAndLivesAsItsBody)
{
    auto* hole = new efEffect::CBlackHole(kAt, 0.0, 4.0f, 1.0);
    // The slot is saved before any update, so the last check need not read it from a hole that may
    // have ended.
    const std::int32_t slot = hole->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.005);
    EXPECT_EQ(count_effects<CThunderBall>(), 0);
    // The clock goes from 0.005 to 0.105 and passes 0.01, so the ball appears in this step. At
    // 0.205 there must still be just one.
    UpdateEffects(0.1);
    EXPECT_EQ(count_effects<CThunderBall>(), 1);
    EXPECT_EQ(live_billboards(6), 2u);
    UpdateEffects(0.1);
    EXPECT_EQ(count_effects<CThunderBall>(), 1);
    // This brings the clock to 1.005, just past the 1.0 given to the constructor.
    UpdateEffects(0.8);
    EXPECT_FALSE(still_registered(hole, slot));
}

// The storm's own bolts stand on the ground and come from its bolt height (30).
int storm_bolts(std::set<std::pair<int, int>>* cells)
{
    int n = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        // dynamic_cast gives null for an empty slot as well as for another kind of effect, so one
        // test skips both.
        auto* bolt = dynamic_cast<CLightningVolt*>(g_effectSlots.entries[i]);
        // The exact float comparison works because the tests pass 30.0f itself as the bolt height.
        // Bolts that start elsewhere are left out of the count.
        if (!bolt || bolt->m_start[1] != 30.0f)
            continue;
        ++n;
        EXPECT_FALSE(bolt->m_end[0] == 3.0f && bolt->m_end[2] == 3.0f) << "the marked cell is never struck";
        if (cells)
            cells->insert({static_cast<int>(bolt->m_end[0]), static_cast<int>(bolt->m_end[2])});
    }
    return n;
}

TEST_F(LightningTest, StormNeverStrikesItsMarkedCellAndEndsOnItsThirtyFifthHit)
{
    auto* storm = new efEffect::CThunder(kAt, 30.0f, 1.0f, 1.0f);
    const std::int32_t slot = storm->m_slot;
    UpdateEffects(0);
    // last_hits is read before each update because the storm may be gone after it. It ends up
    // holding the count from just before the final step.
    int updates = 0, last_hits = storm->m_hits;
    // The limit of 1000 updates makes a storm that never ends fail the checks below instead of
    // hanging the run.
    while (still_registered(storm, slot) && updates < 1000) {
        last_hits = storm->m_hits;
        UpdateEffects(0.0105);
        ++updates;
    }
    EXPECT_LT(last_hits, 36);
    std::set<std::pair<int, int>> struck;
    EXPECT_EQ(storm_bolts(&struck), 105);  // three bolts a strike, 35 strikes
    // 105 bolts at three a strike are 35 strikes, and 35 distinct cells then mean that no cell was
    // struck twice.
    EXPECT_EQ(struck.size(), 35u);
}

TEST_F(LightningTest, LongStepStrikesOncePerTickUntilTheGridIsFull)
{
    auto* storm = new efEffect::CThunder(kAt, 30.0f, 1.0f, 1.0f);
    UpdateEffects(0);
    UpdateEffects(0.105);
    // With 35 strikes in all and 25 still to come, 10 have fallen by now, so m_hits runs one ahead
    // of the strikes.
    EXPECT_EQ(storm->m_hits, 11);
    // At the pace of the first step, half a second would hold about 50 strikes. The storm must
    // stop at 35 and end within this same step.
    UpdateEffects(0.5);  // the other 25 strikes at once
    EXPECT_EQ(count_effects<efEffect::CThunder>(), 0);
    EXPECT_EQ(storm_bolts(nullptr), 105);
}

TEST_F(LightningTest, VoltWithoutChargeStrikesAtOnceAndMakesNoGlow)
{
    auto* volt = new efEffect::CThunderVolt(kAt, 0, 0.0, 0.0, 1.0f);
    EXPECT_EQ(live_billboards(5), 1u);  // the ring only
    EXPECT_DOUBLE_EQ(volt->m_body->m_elapsed, 0.0);
    // An assertion rather than an expectation, because the next line dereferences the first bolt.
    ASSERT_EQ(count_effects<CLightningVolt>(), 3);
    EXPECT_TRUE(first_effect<CLightningVolt>()->m_taperEnds);
    std::vector<EffectScreenRect> rects;
    volt->AddScreenRects(&rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].right - rects[0].left, 2.0f);
    const std::int32_t slot = volt->m_slot;
    UpdateEffects(0);
    UpdateEffects(1.01);
    EXPECT_FALSE(still_registered(volt, slot));
}

TEST_F(LightningTest, ChargedVoltGlowsFirstAndStrikesLater)
{
    auto* volt = new efEffect::CThunderVolt(kAt, 1, 0.5, 0.0, 1.0f);
    EXPECT_EQ(live_billboards(5), 2u);  // ring and glow
    std::vector<EffectScreenRect> rects;
    volt->AddScreenRects(&rects);
    EXPECT_TRUE(rects.empty()) << "no rectangle while charging";
    const std::int32_t slot = volt->m_slot;
    UpdateEffects(0);
    UpdateEffects(1.0);
    EXPECT_TRUE(still_registered(volt, slot));
    UpdateEffects(0.6);
    EXPECT_FALSE(still_registered(volt, slot));
}

TEST_F(LightningTest, HorizontalVoltRunsAlongItsAngle)
{
    struct case_t {
        float angle;
        float x, z;
    };
    // The end point is (length * sin(angle), length * cos(angle)) in x and z: angle 0 gives (0,
    // 20) and a quarter turn gives (20, 0). The tolerance is needed because the cosine of the
    // float nearest to pi / 2 is not exactly 0.
    for (const case_t c : {case_t{0.0f, 0.0f, 20.0f}, case_t{1.5707964f, 20.0f, 0.0f}}) {
        // Without the reset the runs of the first angle would be counted with those of the second,
        // and first_effect could return an old one.
        ResetEffectEngine();
        auto* volt = new efEffect::CLightningVolt(kAt, 1.0f, 1, 0.0, c.angle, 20.0f);
        EXPECT_NE(volt->m_flags & EFFECT_REGISTERED, 0u);
        const float* end = volt->m_body->m_tweens[kTweenPosition].p1;
        EXPECT_NEAR(end[0], c.x, 1e-4f);
        EXPECT_NEAR(end[2], c.z, 1e-4f);
        EXPECT_DOUBLE_EQ(volt->m_body->m_lifetime, 0.4);
        EXPECT_EQ(count_effects<CLightningRun>(), 3);
        EXPECT_EQ(first_effect<CLightningRun>()->m_segments, 10);
    }
    // With 0 as the third argument the volt stays out of the slots, so the test owns it and must
    // delete it. The length of 1e30 also shows that the constructor returns for an extreme value.
    auto* unregistered = new efEffect::CLightningVolt(kAt, 1.0f, 0, 0.0, 0.0f, 1e30f);
    EXPECT_EQ(unregistered->m_flags & EFFECT_REGISTERED, 0u);
    delete unregistered;
}

TEST_F(LightningTest, ThunderRunReturnsItsVoltForTheCallerToRegister)
{
    EffectSpawnRequest r;
    r.param1 = 30.0f;
    efEffect::CLightningVolt* volt = SpawnThunderRun(r, 0);
    ASSERT_NE(volt, nullptr);
    EXPECT_EQ(volt->m_flags & EFFECT_REGISTERED, 0u);
    // Three of the eleven runs are those a horizontal volt makes by itself, as in the test above;
    // the other eight come with the thunder run.
    EXPECT_EQ(count_effects<CLightningRun>(), 8 + 3);
    delete volt;
}

TEST_F(LightningTest, EnergyShellsTakeTheirColourByType)
{
    SpawnEnergyRing(kAt, 7, 2.0f);
    ASSERT_EQ(live_billboards(5), 63u);
    EXPECT_EQ(g_vertexMgrs[5]->m_billboards[0]->m_params.color, 0xFF3232C8u);
    // The sphere's count must start from zero, and billboard 0 must be one of its own and not a
    // ring's.
    ResetEffectEngine();
    SpawnEnergySphere(kAt, 0, 2.0f);
    ASSERT_EQ(live_billboards(5), 183u);
    EXPECT_EQ(g_vertexMgrs[5]->m_billboards[0]->m_params.color, 0xA0FFFFFFu);
}

TEST_F(LightningTest, ShortRailgunMakesOneWaveOfEightSparks)
{
    struct case_t {
        float seconds;
        int runs;
    };
    // Each wave has eight runs, so 0.1 s gives one wave and 1.0 s gives four, 32 runs.
    for (const case_t c : {case_t{0.1f, 8}, case_t{1.0f, 32}}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.param1 = c.seconds;
        r.rotation[0] = -1.0f;
        efEffect::CRailgun* gun = SpawnRailgun(r);
        EXPECT_NE(gun->m_flags & EFFECT_REGISTERED, 0u);
        EXPECT_EQ(count_effects<CLightningRun>(), c.runs) << c.seconds;
        // The request's rotation of -1 reaches the body with its sign turned.
        EXPECT_FLOAT_EQ(gun->m_body->m_params.pivot[0], 1.0f);
    }
}

TEST_F(LightningTest, RailgunStepThrowsRingsAndSpinnersUpToNinetyPercent)
{
    new efEffect::CRailgun(kAt, 1.0f, 0, 1.0, 1.0f, 150.0f);
    UpdateEffects(0);
    // One step makes up for all the time it covers. The count grows by two models for each tenth
    // of a second: 4 at 0.205 and 16 at 0.805.
    UpdateEffects(0.205);
    EXPECT_EQ(count_effects<CEffectModel>(), 4);
    ResetEffectEngine();
    new efEffect::CRailgun(kAt, 1.0f, 0, 1.0, 1.0f, 150.0f);
    UpdateEffects(0);
    UpdateEffects(0.805);
    EXPECT_EQ(count_effects<CEffectModel>(), 16);
    // The count grows by only one tenth's worth, 16 to 18, because nothing starts after 0.9 of the
    // 1.0 s life.
    UpdateEffects(0.15);  // from 0.805 to 0.955: only the waves that start by 0.9
    EXPECT_EQ(count_effects<CEffectModel>(), 18);
}

TEST_F(LightningTest, PlanetSparkMakesAtMostFourBeams)
{
    auto* spark = new efEffect::CPlanetThunderSpark(0.0, kAt, 1);
    // The first beam comes from the constructor, before any update.
    EXPECT_EQ(count_effects<efEffect::CThunderBeam>(), 1);
    const std::int32_t slot = spark->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.65);  // three boundaries crossed in one step: one beam
    EXPECT_EQ(spark->m_count, 2);
    // The clock passes 0.86, 1.07, 1.28 and 1.49, one boundary a step. The first two steps raise
    // the count from 2 to 4, and the other two must not raise it further.
    for (int i = 0; i < 4; ++i)
        UpdateEffects(0.21);
    EXPECT_EQ(spark->m_count, 4);
    EXPECT_EQ(count_effects<efEffect::CThunderBomb>(), 2);  // at 1.4 s
    for (int i = 0; i < 6; ++i)
        UpdateEffects(0.21);
    EXPECT_EQ(spark->m_count, 4);
    UpdateEffects(1.0);
    EXPECT_FALSE(still_registered(spark, slot));
}

TEST_F(LightningTest, PlanetSparkWithItsMaskOffStepsItsBillboardByNothing)
{
    auto* spark = new efEffect::CPlanetThunderSpark(0.0, kAt, 1);
    // The spark answers only to the actor bit while the engine steps only the plain one, so the
    // billboard it holds must not age either.
    spark->m_updateMask = kEffectMaskActor;
    g_effectUpdateMask = kEffectMaskPlain;
    UpdateEffects(0);
    UpdateEffects(0.5);
    EXPECT_DOUBLE_EQ(spark->m_held->m_elapsed, 0.0);
    // The mask is global and would otherwise carry over into later tests.
    g_effectUpdateMask = kEffectMaskAll;
}

TEST_F(LightningTest, ThunderBombBallsRestartTheirAlternationEachFrame)
{
    new efEffect::CThunderBomb(1.0f, kAt);
    UpdateEffects(0);
    UpdateEffects(0.0124);  // balls v = 0, 1
    UpdateEffects(0.0131);  // balls v = 0, 1, 2
    int orange = 0, olive = 0;
    for (const CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        if (!b)
            continue;
        // The alpha byte is masked off so that balls are told apart by colour alone, whatever
        // their alpha.
        const std::uint32_t rgb = b->m_params.color & 0x00FFFFFFu;
        orange += rgb == 0xC85032u;
        olive += rgb == 0x969632u;
    }
    // The two frames make 2 + 3 = 5 balls. When v restarts at 0 in each frame, v = 0 and v = 1
    // occur twice and v = 2 once, so the single olive ball is v = 2 and the four orange ones are
    // the rest.
    EXPECT_EQ(orange, 4);
    EXPECT_EQ(olive, 1);
}

} // namespace
