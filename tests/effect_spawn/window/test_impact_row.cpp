// Elemental impact rows, the capture circle, resonance rings and short flashes.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/thunder.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/crush.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual2/capture.h"
#include "effect/visual2/impact_row.h"
#include "effect/visual2/resonance.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using namespace effect_test;

class ImpactRowTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

// The scale of 2 sets the size of the diamond. The sounds are asserted by count first, so a third
// sound would fail the test even with both expected names present.
TEST_F(ImpactRowTest, IdSixFiftyIsOneThunderImpactWithItsTwoSounds)
{
    EffectSpawnRequest r;
    r.id = 650;
    r.scale = 2.0f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    // n = 2 in a diamond: five points of three bolts, one ball at the centre.
    EXPECT_EQ(count_effects<CLightningVolt>(), 15);
    EXPECT_EQ(count_effects<CThunderBall>(), 1);
    ASSERT_EQ(played_sounds().size(), 2u);
    EXPECT_TRUE(played(L"ef153") && played(L"ef931"));
}

TEST_F(ImpactRowTest, RowsStandAtLeastFourUnitsApartAndGrowWithTheGrade)
{
    struct case_t {
        float size;
        int grade;
        float step;
        std::size_t fires;
    };
    // The spacing follows the size but has a floor of 4: size 2 still gives a step of 4, while
    // size 10 gives a step of 10. Grades 1, 2 and 3 give 1, 5 and 7 fires.
    for (const case_t c : {case_t{2.0f, 1, 4.0f, 1}, case_t{2.0f, 2, 4.0f, 5}, case_t{10.0f, 3, 10.0f, 7}}) {
        // Without the reset, the fires of the previous case would still be registered and would be
        // counted again here.
        ResetEffectEngine();
        SpawnImpactRow(kAt, 1, c.size, c.grade);
        const auto fires = all_effects_of<efEffect::CFire>();
        ASSERT_EQ(fires.size(), c.fires);
        // A set drops duplicates, so its size equals the number of fires only when no two of them
        // share an x position.
        std::set<float> xs;
        for (const efEffect::CFire* f : fires)
            xs.insert(f->m_position[0]);
        EXPECT_EQ(xs.size(), c.fires);
        // The row is centred on the point with half the remaining fires on each side. For 7 fires
        // at step 10 the outermost stands at 10 * (7 - 1) / 2 = 30.
        EXPECT_FLOAT_EQ(*xs.rbegin(), c.step * static_cast<float>((c.fires - 1) / 2));
        // A negative m_elapsed is a wait before the effect starts. Each step away from the centre
        // adds 0.18, so the fire at x = 30 with step 10 waits 0.54 and the row spreads outwards
        // from the middle.
        for (const efEffect::CFire* f : fires)
            EXPECT_NEAR(f->m_elapsed, -0.18 * std::fabs(f->m_position[0]) / c.step, 1e-9);
    }
}

TEST_F(ImpactRowTest, KindFiveAndUnknownKindsMakeNothing)
{
    // There is no reset between rounds, because nothing may be left behind. One stray effect or
    // sound would fail its own round and the later ones too.
    for (int kind : {5, 0, 8, -1})
        for (int grade = 1; grade <= 3; ++grade) {
            SpawnImpactRow(kAt, kind, 3.0f, grade);
            EXPECT_EQ(LiveEffectCount(), 0u) << kind;
            EXPECT_TRUE(played_sounds().empty()) << kind;
        }
}

TEST_F(ImpactRowTest, VariantNoughtCapturesInGreyAndTheInnerRingTurnsBack)
{
    EffectSpawnRequest r;
    r.id = 613;
    r.scale = 2.0f;
    SpawnEffectById(r);
    const auto rings = all_effects_of<efEffect::CHokaku>();
    ASSERT_EQ(rings.size(), 2u);
    // The first ring has half the alpha of the second, 0x32 against 0x64, and the opposite spin.
    EXPECT_EQ(rings[0]->m_colour, 0x32787878u);
    EXPECT_FLOAT_EQ(rings[0]->m_spin, -1.0f);
    EXPECT_FLOAT_EQ(rings[0]->m_scale, 2.6f);
    EXPECT_EQ(rings[1]->m_colour, 0x64787878u);
    EXPECT_FLOAT_EQ(rings[1]->m_spin, 1.0f);
    double latest = 0.0;
    int streaks = 0;
    for (CBillboard* b : live_billboard_list(5)) {
        // Waiting billboards have a negative clock, so the minimum finds the one that starts last,
        // here after 1.09 seconds.
        latest = std::min(latest, b->m_elapsed);
        EXPECT_EQ(b->m_params.color, 0x3C787878u);  // 0.6 of the alpha
        // The comparison adds 1 for a billboard that is really a CPrimitive and 0 for a plain one.
        streaks += dynamic_cast<CPrimitive*>(b) != nullptr;
    }
    EXPECT_NEAR(latest, -1.09, 1e-9);
    EXPECT_EQ(streaks, 120);
    // Variants 1 to 7 each have a colour other than the grey, while 8, just past them, gets the
    // grey again.
    for (std::int32_t v = 1; v <= 7; ++v)
        EXPECT_NE(CaptureColour(v), 0x64787878u);
    EXPECT_EQ(CaptureColour(8), 0x64787878u);
}

TEST_F(ImpactRowTest, TheHokakuTurnsARingImageEveryTenthUntilItsDuration)
{
    auto* ring = new efEffect::CHokaku(kAt, 0x64FFFFFFu, -1.0f, 1.0, 2.0f);
    // The slot is read while the ring is alive, because its pointer must not be followed once the
    // ring may have ended.
    const std::int32_t slot = ring->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(0.35);
    const auto images = live_billboard_list(5);
    // Images fall due at 0.1, 0.2 and 0.3, so one step of 0.35 has to catch up on three of them.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_FLOAT_EQ(images[0]->m_params.position[1], 0.3f);
    // The start angle is spin times elapsed time, -1 * 0.35. The tween then carries the image a
    // further -0.2, to -0.55.
    EXPECT_FLOAT_EQ(images[0]->m_params.angle, -0.35f);
    EXPECT_FLOAT_EQ(images[0]->m_tweens[kTweenAngle].p1[0], -0.55f);
    // This brings the clock from 0.35 to 1.0, the duration passed to the constructor.
    UpdateEffects(0.65);
    EXPECT_FALSE(still_registered(ring, slot));
}

TEST_F(ImpactRowTest, AResonanceInOneLongStepMakesAllSevenRingsAndEnds)
{
    EffectSpawnRequest r;
    r.id = 590;
    r.scale = 2.0f;
    SpawnEffectById(r);
    auto* resonance = first_effect<efEffect::CResonance>();
    ASSERT_NE(resonance, nullptr);
    const std::int32_t slot = resonance->m_slot;
    UpdateEffects(0.0);
    // A single step covers the whole life of the resonance, so it must emit every ring that is due
    // before it unregisters itself.
    UpdateEffects(0.7);
    EXPECT_FALSE(still_registered(resonance, slot));
    EXPECT_EQ(resonance == first_effect<efEffect::CResonance>(), false);
    EXPECT_EQ(count_effects<CEffectModel>(), 7);
    int rings = 0;
    for (CBillboard* b : live_billboard_list(5))
        rings += b->m_params.size[0] == 1.28f;
    EXPECT_EQ(rings, 7);
    // Just the alpha byte is scaled: 0xC8 is 200, 200 * 0.625 = 125, which is 0x7D. The colour
    // bytes stay as they were.
    EXPECT_EQ(ScaleAlpha(0xC8C83232u, 0.625f), 0x7DC83232u);
}

TEST_F(ImpactRowTest, TheBurstFlashPairStartsAtATenthAndAQuarter)
{
    EffectSpawnRequest r;
    r.id = 591;
    r.scale = 2.0f;
    SpawnEffectById(r);
    // The set keeps the distinct delays in ascending order, so element 0 opens the first pair of
    // flashes and element 2 opens the second. Negating m_elapsed turns a wait into a positive
    // start time.
    std::set<double> starts;
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_params.color == 0xC8A0A032u)
            starts.insert(-b->m_elapsed);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_NEAR(*starts.begin(), 0.1, 1e-9);
    EXPECT_NEAR(*std::next(starts.begin(), 2), 0.25, 1e-9);
}

} // namespace
