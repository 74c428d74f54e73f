// The whirlwind, the fire spirals, wind vortices and talisman seals.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual2/cure.h"
#include "effect/visual2/vortex_seal.h"
#include "effect/visual2/whirlwind.h"

#include <cmath>

namespace {

using namespace effect_test;

// Whirlwinds, fire spirals, wind vortices and seals are spawned here through free functions, and
// the tests then inspect the registered billboards and fires directly, without running time
// forward. A start delay shows as a negative elapsed time, and the order of the effect list stands
// for the order of creation. Loops over several cases reset the engine first, since the counts
// cover everything registered.
class WhirlwindTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

TEST_F(WhirlwindTest, AtScaleNoughtTheSparkleSpiralKeepsItsSize)
{
    SpawnWhirlwind(kAt, 0.0f);
    int sparkles = 0;
    for (CBillboard* b : live_billboard_list(5)) {
        // The group holds other billboards too, so the sparkles are picked out by their colour; a
        // change of that colour would bring the count below to zero.
        if (b->m_params.color != 0xC86464C8u)
            continue;
        ++sparkles;
        const float r = std::hypot(b->m_params.position[0], b->m_params.position[2]);
        // The bounds are 11 less and plus a fifth, 8.8 and 13.2, and hold although the scale
        // passed in is zero; the group 2 billboards below do shrink to size zero.
        EXPECT_GE(r, 8.8f - 1e-3f);
        EXPECT_LE(r, 13.2f + 1e-3f);
        EXPECT_LE(b->m_params.position[1], 12.7f);
        EXPECT_DOUBLE_EQ(b->m_timeScale, 1.5);
    }
    EXPECT_EQ(sparkles, 1500);
    for (CBillboard* b : live_billboard_list(2))
        EXPECT_FLOAT_EQ(b->m_params.size[0], 0.0f);
    EXPECT_EQ(live_billboard_list(2).size(), 200u);
    EXPECT_EQ(count_effects<efEffect::CCureBadStatus>(), 2);
}

TEST_F(WhirlwindTest, TheSpeedDividesEveryDelayOfTheFireSpiral)
{
    for (double speed : {1.0, 2.0}) {
        ResetEffectEngine();
        SpawnFireSpiral(kAt, 1.0f, speed);
        const auto fires = all_effects_of<efEffect::CFire>();
        ASSERT_EQ(fires.size(), 102u);
        // The last fire waits 2.0 s at speed 1 and 1.0 s at speed 2, so the expected elapsed times
        // are -2.0 and -1.0.
        EXPECT_NEAR(fires.back()->m_elapsed, -2.0 / speed, 1e-9);
        EXPECT_FLOAT_EQ(fires.back()->m_position[0], 0.0f);
        EXPECT_FLOAT_EQ(fires[fires.size() - 2]->m_position[2], 0.0f) << "the last two fires stand at the point";
    }
}

TEST_F(WhirlwindTest, FireRingsAlternateTheirStartAngles)
{
    SpawnFireSpiralRings(kAt, 1.0f);
    const auto fires = all_effects_of<efEffect::CFire>();
    ASSERT_EQ(fires.size(), 102u + 24u);
    for (int r = 0; r < 3; ++r) {
        // The 102 fires of the plain spiral come first, then three rings of eight, so ring r
        // begins at 102 + 8r: 102, 110 and 118.
        const efEffect::CFire* first = fires[102 + 8 * r];
        const float a = std::atan2(first->m_position[2], first->m_position[0]);
        // Eight fires stand a quarter of pi apart, so the middle ring's start of pi / 8 puts its
        // fires in the gaps of its neighbours. The delays for the three rings are 1.35, 1.5 and
        // 1.65 s.
        EXPECT_NEAR(a, r == 1 ? 3.1415927f / 8.0f : 0.0f, 1e-5f) << r;
        EXPECT_NEAR(first->m_elapsed, -(1.2 + 0.15 * (r + 1)), 1e-9);
    }
}

TEST_F(WhirlwindTest, VorticesMakeTwoOrThreeChildrenARoundAndNoneWithoutRounds)
{
    struct case_t {
        int rounds;
        float flash;
        std::size_t children;
    };
    // Each round makes two children, and a third when the flash is above zero: 3 rounds give 9
    // with a flash of 3.2 but 6 with 0, and 5 rounds with -1 give 10. Zero or negative rounds make
    // none.
    for (const case_t c : {case_t{0, 3.2f, 0}, case_t{-2, 3.2f, 0}, case_t{3, 3.2f, 9}, case_t{3, 0.0f, 6},
                           case_t{5, -1.0f, 10}}) {
        ResetEffectEngine();
        SpawnWindVortex(kAt, 0xC8C85032u, 2.0f, c.rounds, c.flash);
        EXPECT_EQ(live_billboard_list(5).size(), c.children) << c.rounds << " " << c.flash;
    }
    ResetEffectEngine();
    SpawnWindVortex(kAt, 0xC8C85032u, 2.0f, 1, 0.0f);
    // The second child keeps the red, green and blue passed in, while its alpha drops from 200 to
    // 80, two fifths.
    EXPECT_EQ(live_billboard_list(5)[1]->m_params.color, 0x50C85032u);
}

TEST_F(WhirlwindTest, TheTwoStageSizeSwellsThenHolds)
{
    TweenSlot slot;
    const float middle[2] = {4.0f, 4.0f}, stage[2] = {0.2f, 4.0f};
    // The first stage value, 0.2, is the fraction of the duration given to the swelling: 0.12 s of
    // 0.6 s. At 0.06 s the size is halfway from 2 to 4, which is 3; at 0.4 s it holds at 4.
    slot.Set(TweenVec2TwoStage, EaseLinear, middle, 2, stage, 2);
    const float start[2] = {2.0f, 2.0f};
    float out[2];
    TweenVec2TwoStage(out, start, 0.06, 0.6, slot);
    EXPECT_NEAR(out[0], 3.0f, 1e-5f);
    TweenVec2TwoStage(out, start, 0.4, 0.6, slot);
    EXPECT_FLOAT_EQ(out[0], 4.0f);
    TweenSlot early;
    const float target = -1.0f, fraction = 0.2f;
    early.Set(TweenScalarEarly, EaseLinear, &target, 1, &fraction, 1);
    const float zero = 0.0f;
    float angle;
    // With the same fraction the angle arrives at 0.12 s, so at 0.5 s it must rest on its target
    // and not run past it.
    TweenScalarEarly(&angle, &zero, 0.5, 0.6, early);
    EXPECT_FLOAT_EQ(angle, -1.0f);
}

TEST_F(WhirlwindTest, SealsAreWhiteOutsideTheirVariantsAndTimeTheirSoundsByTheFirst)
{
    EXPECT_EQ(TalismanColour(0), 0xFFFFFFFFu);
    EXPECT_EQ(TalismanColour(8), 0xFFFFFFFFu);
    EXPECT_EQ(TalismanColour(2), 0xFF5A5AFFu);
    EXPECT_DOUBLE_EQ(SpawnTalismanSeal(kAt, 2, 1.0f, true, 0.3), 1.0);
    ResetEffectEngine();
    EffectSpawnRequest r;
    r.id = 668;
    r.scale = 1.0f;
    SpawnEffectById(r);
    int drops = 0;
    for (CBillboard* b : live_billboard_list(2))
        drops += b->m_lifetime == 0.8;
    EXPECT_EQ(drops, 3);
    EXPECT_TRUE(played(L"ef037"));
}

} // namespace
