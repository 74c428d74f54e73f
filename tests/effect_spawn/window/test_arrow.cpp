// Arrows and bolt volleys, rotating hits and directed impacts.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/beam.h"
#include "effect_engine/effect_model.h"
#include "effect/visual/arrow.h"
#include "effect/visual/rotate_hit.h"

#include <cmath>

namespace {

using namespace effect_test;

// Puts arrows, volleys and hit effects through chosen time steps, then reads their fields, the
// slot table, the live billboards and the list of played sounds. The effects enter the slot table
// as they are built and the engine ends them, so a test notes the slot while the effect lives and
// later compares the pointer without reading through it. A first step of 0 uses up the zero-length
// first update, after which the steps add up to the effect's own time. Loops over cases reset the
// engine for each row, so that counts see one row's effects.
class ArrowTest : public EffectTest {};

// The chord runs 20 units along x and the middle point stands 4 above its centre, so x tells how
// far a flight has come and y how high it is.
const float kStart[3] = {-10, 0, 0};
const float kMiddle[3] = {0, 4, 0};
const float kTarget[3] = {10, 0, 0};
const float kAt[3] = {0, 0, 0};

// Steps the engine until the effect leaves its slot; the number of steps taken.
int run_out(const CEffect* effect, std::int32_t slot, double step, int limit = 400)
{
    int steps = 0;
    // The limit turns an effect that never ends into a wrong count instead of a test that hangs.
    while (still_registered(effect, slot) && steps < limit) {
        UpdateEffects(step);
        ++steps;
    }
    return steps;
}

TEST_F(ArrowTest, WithoutBeamWidthThereIsNoBeamAndNoPathPieces)
{
    // The trail size of 2 matters here: with a beam width of 0 even a trail leaves no path pieces.
    auto* arrow = new efEffect::CArrow(kStart, kMiddle, kTarget, 1.0f, 0.0f, 2.0f, 0, 0, 1, 0.3);
    EXPECT_EQ(arrow->m_group, 0);
    EXPECT_EQ(arrow->m_beam, nullptr);
    const std::int32_t slot = arrow->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.2);
    EXPECT_EQ(live_billboards(5), 0u);
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
    // Hit level 0: the arrival makes nothing, and the arrow ends 0.2 s after it.
    UpdateEffects(0.25);  // 0.45 s
    // Arrival at 0.3 s puts the end at 0.5 s, so 0.45 s falls before it and 0.5125 s after it.
    EXPECT_TRUE(still_registered(arrow, slot));
    EXPECT_EQ(arrow->m_arrived, 1);
    UpdateEffects(0.0625);  // 0.5125 s
    EXPECT_FALSE(still_registered(arrow, slot));
    EXPECT_EQ(live_billboards(5), 0u);
}

TEST_F(ArrowTest, GroupAndGlowFollowBeamLevelAndBolt)
{
    struct case_t {
        float beam;
        int level;
        std::uint8_t bolt;
        int group;
        bool glow;
    };
    // Group 0 is left to the row where beam width and level are both 0; either one above 0 gives
    // group 5. The glow needs a level without the bolt flag: levels 2 and 3 with the flag set have
    // none.
    const case_t cases[] = {{0.0f, 0, 0, 0, false}, {0.3f, 0, 0, 5, false}, {0.0f, 1, 0, 5, true},
                            {0.0f, 2, 1, 5, false}, {0.5f, 3, 1, 5, false}};
    for (const case_t& c : cases) {
        ResetEffectEngine();
        auto* arrow = new efEffect::CArrow(kStart, kMiddle, kTarget, 1.0f, c.beam, 0.0f, c.level, 0, c.bolt, 0.3);
        EXPECT_EQ(arrow->m_group, c.group) << c.beam << " " << c.level;
        EXPECT_EQ(arrow->m_glow != nullptr, c.glow) << c.level << " " << int(c.bolt);
        EXPECT_EQ(arrow->m_beam != nullptr, c.beam > 0.0f);
        if (arrow->m_beam) {
            // A beam that also stood in the slot table would be stepped by the engine as well as
            // by its arrow.
            EXPECT_FALSE(still_registered(arrow->m_beam, arrow->m_beam->m_slot)) << "the arrow drives its beam itself";
            EXPECT_EQ(arrow->m_beam->m_heads.size(), 2u);
            EXPECT_FLOAT_EQ(arrow->m_beam->m_uMin, c.bolt ? 0.0f : 0.75f);
        }
    }
}

TEST_F(ArrowTest, OnlyASingleShotWithAHitLevelMakesAnImpact)
{
    struct case_t {
        int level, hit;
        bool impact;
    };
    // The first three rows hold the level at 0 and raise the hit level; the last three hold hit
    // level 3, the strongest impact, and show that a level above 0 silences it.
    for (const case_t c : {case_t{0, 0, false}, case_t{0, 1, true}, case_t{0, 3, true}, case_t{1, 3, false},
                           case_t{2, 3, false}, case_t{3, 3, false}}) {
        ResetEffectEngine();
        // The sound list is cleared for each row, or an sb023 from the row before could pass for
        // this one's.
        played_sounds().clear();
        auto* arrow = new efEffect::CArrow(kStart, kMiddle, kTarget, 1.0f, 0.3f, 0.0f, c.level, c.hit, 1, 0.1);
        UpdateEffects(0);
        UpdateEffects(0.1);
        // The arrow outlives its arrival by 0.2 s, so its fields can still be read here.
        EXPECT_EQ(arrow->m_arrived, 1);
        EXPECT_EQ(played(L"sb023"), c.impact) << c.level << " " << c.hit;
        EXPECT_EQ(count_effects<efEffect::CRotateHit>(), c.impact && c.hit == 3 ? 1 : 0);
    }
}

TEST_F(ArrowTest, LaunchSoundsGoByLevel)
{
    struct case_t {
        int level, hit;
        std::size_t sounds;
    };
    for (const case_t c : {case_t{0, 0, 1}, case_t{0, 1, 2}, case_t{1, 0, 2}, case_t{2, 0, 4}, case_t{3, 0, 7}}) {
        ResetEffectEngine();
        played_sounds().clear();
        // A flight of 1 s keeps the arrival out of the 0.025 s watched, so only launch sounds are
        // counted.
        new efEffect::CArrow(kStart, kMiddle, kTarget, 1.0f, 0.0f, 0.0f, c.level, c.hit, 1, 1.0);
        UpdateEffects(0);
        UpdateEffects(0.005);
        EXPECT_TRUE(played_sounds().empty());
        // The launch sounds fall due between 0.005 s and 0.015 s, all of them in one update.
        UpdateEffects(0.01);
        EXPECT_EQ(played_sounds().size(), c.sounds) << c.level << " " << c.hit;
        UpdateEffects(0.01);
        EXPECT_EQ(played_sounds().size(), c.sounds) << "once";
    }
}

TEST_F(ArrowTest, TheCurvePassesItsThreePointsAlongTheChord)
{
    efEffect::CArrow arrow(kStart, kMiddle, kTarget, 1.0f, 0.0f, 0.0f, 0, 0, 1, 2.0);
    // This arrow is a local and not the engine's to end, so it leaves the slot table it entered on
    // construction.
    arrow.Unregister();
    float p[3], d[3];
    arrow.CurvePoint(0.0, p);
    EXPECT_FLOAT_EQ(p[0], -10.0f);
    // The curve takes seconds, not a fraction: 1.0 is half of the 2 s flight and so gives the
    // middle point.
    arrow.CurvePoint(1.0, p);
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    EXPECT_FLOAT_EQ(p[1], 4.0f);
    arrow.FlightDirection(1.0, d);  // parallel to target - start at the middle
    EXPECT_NEAR(d[0], 1.0f, 1e-3f);
    EXPECT_NEAR(d[1], 0.0f, 0.05f);
    arrow.CurvePoint(5.0, p);  // held at the target after arrival
    EXPECT_FLOAT_EQ(p[0], 10.0f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
}

TEST_F(ArrowTest, ALongStepAddsEveryBeamPointItCrossed)
{
    auto* arrow = new efEffect::CArrow(kStart, kMiddle, kTarget, 1.0f, 0.3f, 0.0f, 0, 0, 1, 1.0);
    UpdateEffects(0);
    EXPECT_EQ(arrow->m_beam->m_lastIndex, -1);
    UpdateEffects(0.3);  // ticks at 0.03 .. 0.3
    // Ten ticks of 0.03 s fill indices 0 to 9, from -1 for an empty beam. The next tick is due at
    // 0.33 s, so the step to 0.31 s adds nothing.
    EXPECT_EQ(arrow->m_beam->m_lastIndex, 9);
    UpdateEffects(0.01);
    EXPECT_EQ(arrow->m_beam->m_lastIndex, 9);
}

TEST_F(ArrowTest, PathSparksNeedATrailAndStopBeforeArrival)
{
    auto* arrow = new efEffect::CArrow(kStart, kMiddle, kTarget, 1.0f, 0.3f, 2.0f, 0, 0, 1, 0.12);
    UpdateEffects(0);
    // Kind 5 already holds billboards before the first spark, so sparks are counted as the
    // difference from here.
    const std::uint32_t heads = live_billboards(5);
    UpdateEffects(0.06);  // two ticks, both a tick short of arrival: six sparks
    EXPECT_EQ(live_billboards(5) - heads, 6u);
    UpdateEffects(0.06);  // 0.09 + 0.03 is not before 0.12: three more, then none
    // Nine sparks at three a tick come from three of the four ticks that fit into 0.12 s; the last
    // one throws none.
    EXPECT_EQ(live_billboards(5) - heads, 9u);
    EXPECT_EQ(arrow->m_arrived, 1);
}

TEST_F(ArrowTest, ZeroDurationArrivesInItsFirstUpdateWithFiniteValues)
{
    auto* arrow = new efEffect::CArrow(kStart, kMiddle, kTarget, 1.0f, 0.3f, 2.0f, 3, 0, 1, 0.0);
    const std::int32_t slot = arrow->m_slot;
    UpdateEffects(0);
    EXPECT_EQ(arrow->m_arrived, 1);
    // A zero duration must not be divided by: one 0/0 would spread NaN through the whole matrix.
    for (float v : arrow->m_world)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(arrow->m_world[12], 10.0f, 1.0f);  // at the target, lifted a little along the arrow
    // Nothing is checked about the picture; the arrived arrow only has to get through a draw of
    // each group.
    for (int group = 0; group < kEffectGroupCount; ++group)
        DrawEffects(group, -1);
    // The 0.2 s after arrival are 12 steps of 1/60 s, and the thirteenth leaves room for rounding.
    EXPECT_LE(run_out(arrow, slot, 1.0 / 60), 13);
}

TEST_F(ArrowTest, SingleShotBuildersSetTheirTable)
{
    struct case_t {
        void (*spawn)(const float*, const float*, float, float, double);
        float beam, trail;
        int hit;
        std::uint8_t bolt;
    };
    const case_t cases[] = {{SpawnArrowA, 0.2f, 0.0f, 1, 0},
                            {SpawnArrowB, 0.3f, 0.0f, 2, 0},
                            {[](const float* s, const float* t, float l, float z, double d) {
                                 SpawnArrowC(s, t, l, z, d, true);
                             },
                             0.4f, 3.0f, 3, 0},
                            {SpawnArrowD, 0.2f, 0.0f, 1, 1}};
    for (const case_t& c : cases) {
        ResetEffectEngine();
        // Height 3 and scale 2 differ so that a builder mixing them up fails: the height must
        // reach the middle point's y, while the scale multiplies the row's beam and trail, as 2 x
        // 0.4 = 0.8 for SpawnArrowC.
        c.spawn(kStart, kTarget, 3.0f, 2.0f, 0.5);
        auto* arrow = first_effect<efEffect::CArrow>();
        ASSERT_NE(arrow, nullptr);
        EXPECT_FLOAT_EQ(arrow->m_beamWidth, 2.0f * c.beam);
        EXPECT_FLOAT_EQ(arrow->m_trailSize, 2.0f * c.trail);
        EXPECT_EQ(arrow->m_hitLevel, c.hit);
        EXPECT_EQ(arrow->m_shotLevel, 0);
        EXPECT_EQ(arrow->m_bolt, c.bolt);
        EXPECT_FLOAT_EQ(arrow->m_middle[1], 3.0f);
        EXPECT_EQ(arrow->m_sparkImpact, c.hit == 3 ? 1 : 0);
    }
}

TEST_F(ArrowTest, VolleysReturnTheirOuterRingAndFlashAtTheStart)
{
    CPrimitive* ring = SpawnArrowShot3(true, 0.5, kStart, kTarget, 1.0f);
    ASSERT_NE(ring, nullptr);
    auto* arrow = first_effect<efEffect::CArrow>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->m_shotLevel, 3);
    EXPECT_FLOAT_EQ(arrow->m_beamWidth, 2.1f);
    EXPECT_FLOAT_EQ(arrow->m_middle[0], 0.0f);
    // No update has run yet, so these seven billboards come from the builder itself and not from a
    // flying arrow.
    EXPECT_EQ(live_billboards(5), 4u + 3u);  // four flashes, three rings
}

TEST_F(ArrowTest, WindBladeStrikeEndsAfterItsMotesAndSweep)
{
    SpawnShingaryusen(kAt, 0.0f);
    auto* strike = first_effect<efEffect::CShingaryusen>();
    ASSERT_NE(strike, nullptr);
    const std::int32_t slot = strike->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.2);  // the sweep is over, 20 motes are out
    EXPECT_EQ(strike->m_count, 20);
    UpdateEffects(0.2);
    EXPECT_FALSE(still_registered(strike, slot));
}

TEST_F(ArrowTest, RotateHitThrowsAWindSpritePerTick)
{
    auto* hit = new efEffect::CRotateHit(kAt, 7.0f, 0xC8FF6446u, 0.3);
    EXPECT_EQ(count_effects<CEffectModel>(), 2);
    UpdateEffects(0);
    const std::uint32_t before = live_billboards(5);
    UpdateEffects(0.1);
    EXPECT_EQ(live_billboards(5) - before, 4u);
    // Still readable at 0.1 s of its 0.3 s; the next step carries it to 0.35 s and ends it.
    const std::int32_t slot = hit->m_slot;
    UpdateEffects(0.25);
    EXPECT_FALSE(still_registered(hit, slot));
}

TEST_F(ArrowTest, WaveImpactMakesTwoRings)
{
    SpawnWaveImpact(kAt, 6.0f);
    auto* wave = first_effect<efEffect::CWaveImpact>();
    ASSERT_NE(wave, nullptr);
    const std::int32_t slot = wave->m_slot;
    EXPECT_EQ(count_effects<CEffectModel>(), 1);
    UpdateEffects(0);
    UpdateEffects(0.05);
    // The first ring is there from the start and the second is due after 0.05 s but by 0.1 s. The
    // wave leaves with its second ring, while both rings live on without it.
    EXPECT_EQ(count_effects<CEffectModel>(), 1);
    UpdateEffects(0.05);
    EXPECT_EQ(count_effects<CEffectModel>(), 2);
    EXPECT_FALSE(still_registered(wave, slot));
    EXPECT_TRUE(played(L"ef073"));
}

TEST_F(ArrowTest, DownHitStreaksOnlyFromSizeTwoAndAHalf)
{
    struct case_t {
        float size;
        bool loud;
        int steps;
    };
    // The limit of 2.5 is inclusive. A step of 1/64 s is exact in binary, so 32 steps sum to
    // exactly 0.5 s and, with the zero-length first one, make 33.
    for (const case_t c : {case_t{2.49f, false, 1}, case_t{2.5f, true, 33}}) {
        ResetEffectEngine();
        played_sounds().clear();
        auto* hit = new efEffect::CDownHitEx(kAt, c.size);
        const std::int32_t slot = hit->m_slot;
        // Checked before any update: the sounds belong to the constructor.
        EXPECT_EQ(played(L"ef803"), c.loud);
        EXPECT_EQ(played(L"ef078b"), c.loud);
        EXPECT_EQ(run_out(hit, slot, 1.0 / 64), c.steps) << c.size;  // a first step of 0, then 0.5 s
    }
}

TEST_F(ArrowTest, DirectedImpactStopsRingsAfterTheFourthWhileConesGoOn)
{
    const float d[3] = {1, 0, 0};
    auto* impact = new efEffect::CDirImpact(kAt, d, 6.0f);
    const std::int32_t slot = impact->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.29);  // four ring ticks, seven cone ticks
    EXPECT_EQ(impact->m_rings, 4);
    EXPECT_EQ(impact->m_cones, 7);
    EXPECT_EQ(live_billboards(5), 4u);  // a flat circle with each ring
    UpdateEffects(0.07);                 // a ring tick passes, and the eighth cone ends it
    EXPECT_FALSE(still_registered(impact, slot));
    // Still four circles after the end: the fifth ring tick made none, and the circles outlive the
    // impact that threw them.
    EXPECT_EQ(live_billboards(5), 4u);
}

} // namespace
