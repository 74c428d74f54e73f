// Knife slash streaks, combos, flurries and bursts, and the ring columns.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/knife.h"
#include "effect/visual2/petal.h"
#include "effect/visual2/ring_column.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace effect_test;

class KnifeTest : public EffectTest {};

const float kAt[3] = {0.0f, 1.0f, 0.0f};

// Collects the cuts in slot order. The tests below index the result as first cut, second cut and
// so on, so they rely on slots being filled in the order of spawning. An empty slot holds null,
// for which dynamic_cast gives null, and it is skipped.
std::vector<efEffect::CKnifeSkill*> cuts()
{
    std::vector<efEffect::CKnifeSkill*> found;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* k = dynamic_cast<efEffect::CKnifeSkill*>(g_effectSlots.entries[i]))
            found.push_back(k);
    return found;
}

TEST_F(KnifeTest, ALongStepMakesThreeStreaksAndEnds)
{
    auto* cut = new efEffect::CKnifeSkill(6.0f, kAt, 0x786464C8u, 0.5f, 1.0f);
    const std::int32_t slot = cut->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.2);  // five ticks due
    // Streaks come from the first three ticks; the two further ticks covered by this step add
    // none, and the cut is finished.
    EXPECT_EQ(live_billboards(5), 3u);
    EXPECT_FALSE(still_registered(cut, slot));
    const CBillboard* streak = live_billboard_list(5)[0];
    // The streak begins with no length and takes its angle from the cut, the 0.5 passed to the
    // constructor.
    EXPECT_FLOAT_EQ(streak->m_params.size[0], 0.0f);
    EXPECT_FLOAT_EQ(streak->m_params.size[1], 0.3f);
    EXPECT_FLOAT_EQ(streak->m_params.angle, 0.5f);
    EXPECT_FALSE(streak->m_zEnable);
    EXPECT_DOUBLE_EQ(streak->m_lifetime, 0.2);
}

TEST_F(KnifeTest, StreaksComeAtTheirTicks)
{
    new efEffect::CKnifeSkill(6.0f, kAt, 0x786464C8u, 0.0f, 1.0f);
    UpdateEffects(0);
    // Ticks are 0.04 apart. The clock stands at 0.03, then 0.05, then 0.09, so each of the later
    // two steps passes exactly one tick, at 0.04 and at 0.08.
    UpdateEffects(0.03);
    EXPECT_EQ(live_billboards(5), 0u);
    UpdateEffects(0.02);
    EXPECT_EQ(live_billboards(5), 1u);
    UpdateEffects(0.04);
    EXPECT_EQ(live_billboards(5), 2u);
}

TEST_F(KnifeTest, SlashColoursComeFromTheAlpha)
{
    SpawnKnifeSlashDefault(kAt, 1.0f);
    const auto made = cuts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->m_colour, 0x786464C8u);
    EXPECT_FLOAT_EQ(made[0]->m_length, 6.0f);
    EXPECT_TRUE(played(L"ef908"));
    EXPECT_TRUE(played(L"sb020"));
    ResetEffectEngine();
    // An alpha of 4 is so low that the cut's own alpha drops to 0, while the colour bytes pass
    // through unchanged.
    SpawnKnifeSlash(kAt, 0x04FFFFFFu, 1.0f);
    EXPECT_EQ(cuts()[0]->m_colour, 0x00FFFFFFu);  // c = 0: only rings and the burst show
}

TEST_F(KnifeTest, ComboDefaultsAndAlternatingDiagonals)
{
    // A count of 0 and an interval of 0 both mean the default: two cuts, 0.2 seconds apart.
    SpawnKnifeCombo(kAt, 0, 1.0f, 0.0);
    auto made = cuts();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NEAR(made[1]->m_elapsed, -0.2, 1e-12);
    EXPECT_FLOAT_EQ(made[0]->m_angle, 0.7853982f);
    // The first cut lies at a quarter of pi and the second a right angle further on, so successive
    // cuts cross each other.
    EXPECT_FLOAT_EQ(made[1]->m_angle, 1.5707964f + 0.7853982f);
    ResetEffectEngine();
    // A NaN interval also falls back to 0.2, so the third cut waits 2 * 0.2 = 0.4. NaN fails every
    // ordered comparison, so a range check on the interval has to be written with that in mind.
    SpawnKnifeCombo(kAt, 3, 1.0f, std::numeric_limits<double>::quiet_NaN());
    made = cuts();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_NEAR(made[2]->m_elapsed, -0.4, 1e-12);
}

TEST_F(KnifeTest, FlurriesCountThroughTheHelper)
{
    struct case_t {
        int id;
        float p2, p3;
        std::size_t cuts;
        // The first cut starts at once, so the last delay is (cuts - 1) times the interval. For 64
        // cuts at 0.01 that is 63 * 0.01 = 0.63.
        double last;  // the last cut's delay
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Id 233 defaults to 6 cuts at 0.06 and id 234 to 16 cuts at 0.03. A count that is zero,
    // negative, NaN or infinite takes the default, whereas a huge but finite count such as 1e9 is
    // capped at 64.
    const case_t cases[] = {{233, 0.0f, 0.0f, 6, 0.3},          {234, 0.0f, 0.0f, 16, 0.45},
                            {233, -3.0f, 0.0f, 6, 0.3},         {233, nan, nan, 6, 0.3},
                            {234, 1e9f, 0.01f, 64, 0.63},       {250, 4.0f, 0.1f, 4, 0.3},
                            {234, std::numeric_limits<float>::infinity(), 0.0f, 16, 0.45}};
    for (const case_t& c : cases) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        r.param1 = c.p2;
        r.param2 = c.p3;
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        const auto made = cuts();
        ASSERT_EQ(made.size(), c.cuts) << c.id << " " << c.p2;
        // The interval arrives as a float, and 0.1f widened to double is not exactly 0.1, hence a
        // tolerance wider than the 1e-12 used for the combos.
        EXPECT_NEAR(made.back()->m_elapsed, -c.last, 1e-6) << c.id << " " << c.p2;
    }
    ResetEffectEngine();
    // Called directly, the helper takes a count of 0 literally and spawns nothing at all.
    // Replacing 0 by a default happens on the way in from the effect id, so direct callers must
    // pass the count they want.
    SpawnKnifeFlurry(true, 0xA06464C8u, 0.03, kAt, 0, 1.0f);
    EXPECT_EQ(LiveEffectCount(), 0u);
}

TEST_F(KnifeTest, FlurryCutsSitOnTheCircleAtThreeQuartersAlpha)
{
    SpawnKnifeFlurry(false, 0xA06464C8u, 0.03, kAt, 5, 2.0f);
    for (efEffect::CKnifeSkill* cut : cuts()) {
        // 0xA0 is 160, three quarters of it is 120, and 120 is 0x78.
        EXPECT_EQ(cut->m_colour, 0x786464C8u);
        EXPECT_FLOAT_EQ(cut->m_position[1], kAt[1] + 1.4f);
        // The centre has x and z of 0, so the length of the cut's own x and z is its distance from
        // the vertical axis: 2.8 at scale 2.
        EXPECT_NEAR(std::hypot(cut->m_position[0], cut->m_position[2]), 2.8f, 1e-5f);
        EXPECT_FLOAT_EQ(cut->m_thickness, 0.7f);
    }
}

TEST_F(KnifeTest, TheSakuraStormDropsPetalsWithEveryCut)
{
    SpawnSakuraFlurry(kAt);
    // Every cut brings one petal fall, so both counts are 24, and each fall carries 20 petals that
    // do not settle.
    EXPECT_EQ(cuts().size(), 24u);
    EXPECT_EQ(count_effects<efEffect::CSakura>(), 24);
    auto* fall = first_effect<efEffect::CSakura>();
    EXPECT_FALSE(fall->m_settle);
    EXPECT_EQ(fall->m_count, 20);
}

TEST_F(KnifeTest, AngledSlashesWrapAndMirror)
{
    struct case_t {
        float degrees, facing, radians;
    };
    // Degrees are first wrapped into one turn and then mirrored if the facing is negative. So -90
    // becomes 270, or 4.712389 radians, and mirrored it becomes 360 - 270 = 90. Just the sign of
    // the facing counts: 30 with -0.5 gives the full mirror image, 330.
    for (const case_t c : {case_t{-90.0f, -1.0f, 1.5707964f}, case_t{-90.0f, 1.0f, 4.712389f},
                           case_t{30.0f, 1.0f, 0.5235988f}, case_t{30.0f, -0.5f, 5.7595868f}}) {
        ResetEffectEngine();
        SpawnKnifeSlashAtAngle(kAt, 1.0f, c.degrees, c.facing);
        const auto made = cuts();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_NEAR(made[0]->m_angle, c.radians, 1e-5f) << c.degrees << " " << c.facing;
        EXPECT_EQ(made[0]->m_colour, 0x786464C8u);
    }
}

TEST_F(KnifeTest, BurstsThrowThirtyTwoSparksUnderTheCut)
{
    SpawnKnifeSlashBurst(kAt, 0xC8643296u, 1.0f, 7.5f, 0.3f);
    int sparks = 0;
    // Colour and lifetime together pick out the sparks. The cut has the same colour bytes but
    // alpha 0x78, so its streaks could not be mistaken for them.
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_params.color == 0xC8643296u && b->m_lifetime == 0.4) {
            ++sparks;
            // The sparks start at staggered moments between 0 and 0.2 seconds after the spawn, so
            // the clock is checked as a range.
            EXPECT_LE(b->m_elapsed, 0.0);
            EXPECT_GE(b->m_elapsed, -0.2);
            EXPECT_FALSE(b->m_zEnable);
        }
    EXPECT_EQ(sparks, 32);
    ASSERT_EQ(cuts().size(), 1u);
    EXPECT_EQ(cuts()[0]->m_colour, 0x78643296u);
    ResetEffectEngine();
    SpawnDoubleKnifeSlash(kAt, 1.0f);
    EXPECT_EQ(cuts().size(), 2u);
    EXPECT_FLOAT_EQ(cuts()[0]->m_angle, -(1.5707964f + 0.1f));
}

TEST_F(KnifeTest, TheDarkDoubleSlashGathersLinesAfterItsBursts)
{
    EffectSpawnRequest r;
    r.id = 402;
    r.scale = 1.5f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    EXPECT_EQ(cuts().size(), 2u);
    auto* gather = first_effect<efEffect::CConcentrate>();
    // ASSERT_NE leaves the test on null, so the reads below it never follow a null pointer.
    ASSERT_NE(gather, nullptr);
    EXPECT_EQ(gather->m_colour, 0xA0000000u);
    EXPECT_FLOAT_EQ(gather->m_length, 12.0f);
}

TEST_F(KnifeTest, RingColumnsStandNineUnitsHighAtEveryScale)
{
    // Two scales far apart show which values follow the scale: the ring width does, the height and
    // the timing do not.
    for (float s : {0.5f, 3.0f}) {
        ResetEffectEngine();
        SpawnRingColumn(kAt, s);
        std::vector<CPrimitive*> rings;
        int sparks = 0;
        for (CBillboard* b : live_billboard_list(5)) {
            // The rings are primitives and the sparks are plain billboards, so the cast separates
            // the two.
            if (auto* p = dynamic_cast<CPrimitive*>(b))
                rings.push_back(p);
            else
                ++sparks;
        }
        ASSERT_EQ(rings.size(), 10u);
        EXPECT_EQ(sparks, 10);
        // Rings stand 0.9 apart and start 0.06 apart: ring 9 is at 9 * 0.9 = 8.1 and waits 9 *
        // 0.06 = 0.54. Each ring is also turned by 0.06 more than the one below, so ring 3 has
        // 0.18.
        EXPECT_FLOAT_EQ(rings[9]->m_params.position[1], kAt[1] + 8.1f);
        EXPECT_NEAR(rings[9]->m_elapsed, -0.54, 1e-12);
        EXPECT_FLOAT_EQ(rings[9]->m_params.size[0], s);
        EXPECT_FLOAT_EQ(rings[3]->m_params.angle, 0.18f);
    }
    ResetEffectEngine();
    SpawnRingColumnDouble(kAt, 1.0f);
    // One column is ten rings and ten sparks, 20 billboards. The double column has 30, not 40.
    EXPECT_EQ(live_billboards(5), 30u);
    ResetEffectEngine();
    SpawnRingPentacle(kAt, 1.0f);
    EXPECT_EQ(live_billboards(5), 60u + 30u);
    EXPECT_TRUE(played(L"ef107"));
}

} // namespace
