// Eruptions, their diamonds and strikes, the crush-rock fields and the crush grid.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/primitive.h"
#include "effect_engine/thunder.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/crush.h"
#include "effect/visual/crystal.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual2/crush_grid.h"
#include "effect/visual2/eruption.h"
#include "effect/visual2/fire_column.h"
#include "effect/visual2/impacts.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effect_test;

class EruptionTest : public EffectTest {};

// Three different coordinates, none of them zero, so a swapped axis or a forgotten offset shows up
// in the checks.
const float kAt[3] = {1.0f, 2.0f, 3.0f};

// The pillars of the eruptions made so far: the kind-5 billboards that stand on their lower edge.
std::vector<CBillboard*> pillars()
{
    // Each eruption has one such billboard, so the length of this list is also the number of
    // eruptions.
    std::vector<CBillboard*> out;
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_params.pivot[1] == 1.0f)
            out.push_back(b);
    return out;
}

// The order in the list is the order of creation, and the indices depend on it: 0 is the pillar, 1
// the ring, 2 to 9 the sparks and 10 the outer ring.
TEST_F(EruptionTest, AnEruptionIsAPillarARingEightSparksAndAnOuterRingAllStartedTogether)
{
    SpawnEruption(kAt, false, 2.0f, 6.0f, false, 0.3, -0.25);
    const auto all = live_billboard_list(5);
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all[0]->m_params.color, 0x64C86432u);
    // The pillar starts at twice the size passed in, 2 x 2 = 4, and with no height.
    EXPECT_FLOAT_EQ(all[0]->m_params.size[0], 4.0f);
    EXPECT_FLOAT_EQ(all[0]->m_params.size[1], 0.0f);
    EXPECT_FLOAT_EQ(all[0]->m_tweens[kTweenSize].p1[1], 6.0f) << "it shoots up to the height";
    EXPECT_FLOAT_EQ(all[0]->m_tweens[kTweenSize].p1[0], 0.0f) << "while it narrows to nothing";
    EXPECT_EQ(all[1]->m_params.color, 0xFFC89664u);
    // The ring outlasts the 0.3 s passed in by a fifth: 0.36 s.
    EXPECT_DOUBLE_EQ(all[1]->m_lifetime, 1.2 * 0.3);
    EXPECT_EQ(all[10]->m_params.color, 0x64C89664u);
    for (CBillboard* b : all) {
        EXPECT_DOUBLE_EQ(b->m_elapsed, -0.25);
        EXPECT_FALSE(b->m_zEnable);
    }
    for (int i = 2; i < 10; ++i) {
        EXPECT_EQ(all[i]->m_params.color & 0xFFFFFFu, 0xC86432u);
        // A spark's alpha is random from 140 up to but not including 255, so it is tested as a
        // range and the colour below it exactly.
        EXPECT_GE(all[i]->m_params.color >> 24, 140u);
        EXPECT_LT(all[i]->m_params.color >> 24, 255u);
        EXPECT_FLOAT_EQ(all[i]->m_tweens[kTweenPosition].p2[1], -10.0f);
    }
}

// The order of the billboards is the same as without the flag. In the pillar and the sparks the
// green byte drops from 0x64 to 0x32, and the other bytes stay.
TEST_F(EruptionTest, TheRedFlagChoosesTheRedColours)
{
    SpawnEruption(kAt, true, 1.0f, 1.0f, true, 0.3, 0.0);
    const auto all = live_billboard_list(5);
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all[0]->m_params.color, 0x64C83232u);
    EXPECT_EQ(all[1]->m_params.color, 0xFFC85032u);
    EXPECT_EQ(all[2]->m_params.color & 0xFFFFFFu, 0xC83232u);
    EXPECT_EQ(all[10]->m_params.color, 0x64C85032u);
    // This follows the fifth argument, which is true here and false in the test above.
    EXPECT_TRUE(all[0]->m_zEnable);
}

TEST_F(EruptionTest, WithoutHeightTheSparksOnlySpreadAndFall)
{
    SpawnEruption(kAt, true, 1.0f, 0.0f, false, 0.3, 0.0);
    const auto all = live_billboard_list(5);
    ASSERT_EQ(all.size(), 11u);
    EXPECT_FLOAT_EQ(all[0]->m_tweens[kTweenSize].p1[1], 0.0f);
    for (int i = 2; i < 10; ++i) {
        const TweenSlot& path = all[i]->m_tweens[kTweenPosition];
        // With no height the sideways terms are zero as well, so what is left of the sparks' first
        // term is vertical and random, within 5 either way.
        EXPECT_FLOAT_EQ(path.p1[0], 0.0f);
        EXPECT_FLOAT_EQ(path.p1[2], 0.0f);
        EXPECT_LE(std::fabs(path.p1[1]), 5.0f) << "only the random direction term";
    }
}

// The count is 2n(n - 1) + 1 for n rings, so 1, 2 and 3 rings give 1, 5 and 13. Zero and negative
// counts make nothing and must not fail.
TEST_F(EruptionTest, DiamondsHoldTheirRingsAndStartTheFarRowsLater)
{
    struct case_t {
        int rings;
        std::size_t eruptions;
    };
    for (const case_t c : {case_t{0, 0}, case_t{1, 1}, case_t{2, 5}, case_t{3, 13}, case_t{-2, 0}}) {
        ResetEffectEngine();
        SpawnEruptionDiamond(kAt, c.rings, 10.0f, 0.2);
        const auto made = pillars();
        ASSERT_EQ(made.size(), c.eruptions) << c.rings;
        for (CBillboard* p : made) {
            // The row is worked out from the z offset, as rows are 5 apart at scale 10. It can be
            // negative: with a delay of 0.2, row 1 starts at -0.22 and row -1 at -0.18. Rounding
            // to the nearest row absorbs float error.
            const int i = static_cast<int>(std::lround((p->m_params.position[2] - kAt[2]) / 5.0f));
            EXPECT_NEAR(p->m_elapsed, -0.02 * i - 0.2, 1e-9);
            EXPECT_FLOAT_EQ(p->m_params.size[0], 8.0f);
            EXPECT_FALSE(p->m_zEnable);
        }
    }
    // A single ring must put its one eruption exactly on the given point, not half a spacing
    // beside it.
    ResetEffectEngine();
    SpawnEruptionDiamond(kAt, 1, 10.0f, 0.0);
    ASSERT_EQ(pillars().size(), 1u);
    EXPECT_FLOAT_EQ(pillars()[0]->m_params.position[0], kAt[0]);
    EXPECT_FLOAT_EQ(pillars()[0]->m_params.position[2], kAt[2]);
}

TEST_F(EruptionTest, TheStrikeAddsASpinningHitAndItsSounds)
{
    SpawnEruptionStrike(kAt, 10.0f);
    // Thirteen pillars are a diamond of three rings.
    EXPECT_EQ(pillars().size(), 13u);
    ASSERT_EQ(count_effects<efEffect::CRotateHit>(), 1);
    for (const wchar_t* name : {L"ef060", L"ef061", L"ef073", L"ef810"})
        EXPECT_TRUE(played(name));
}

// The three builders differ in how many rings they lay: 5, 13 and 25 rocks are diamonds of 2, 3
// and 4 rings.
TEST_F(EruptionTest, CrushFieldsRaiseTheirRocksOnDiamonds)
{
    struct case_t {
        void (*build)(const float*, float);
        int rocks;
        std::size_t eruptions;
        float edgeSink;  // the half height of a rock on the outermost ring, scale 12
    };
    const case_t cases[] = {
        {[](const float* p, float s) { SpawnCrushField(p, s, 0.4); }, 5, 5, 1.0f},
        {SpawnCrushFieldWide, 13, 0, 0.6f},
        {SpawnCrushFieldHuge, 25, 0, 0.5f},
    };
    for (const case_t& c : cases) {
        ResetEffectEngine();
        c.build(kAt, 12.0f);
        const auto rocks = all_effects_of<efEffect::CCrush>();
        ASSERT_EQ(static_cast<int>(rocks.size()), c.rocks);
        EXPECT_EQ(pillars().size(), c.eruptions);
        float deepest = 0.0f, shallowest = 1e9f;
        for (const efEffect::CCrush* rock : rocks) {
            const float sink = kAt[1] - rock->m_position[1];
            // Size and depth go together: a rock whose position is 1.0 below the ground is 4.0
            // tall in m_size.
            EXPECT_FLOAT_EQ(rock->m_size[1], 4.0f * sink);
            deepest = std::max(deepest, sink);
            shallowest = std::min(shallowest, sink);
        }
        EXPECT_NEAR(shallowest, c.edgeSink, 1e-5f);
        // The rocks are not all one size; those further in sit deeper, and are therefore bigger,
        // than those at the edge.
        EXPECT_GT(deepest, shallowest);
    }
    ResetEffectEngine();
    SpawnCrushField(kAt, 12.0f, 0.4);
    for (const efEffect::CCrush* rock : all_effects_of<efEffect::CCrush>())
        EXPECT_DOUBLE_EQ(rock->m_elapsed, -0.4);
}

// The points form a diamond in which ring k has 4k points: 1 + 4 + 8 + 12 = 25. Rocks take the
// centre and the outermost ring, 1 + 12 = 13, and the bolts end on the ring of eight.
TEST_F(EruptionTest, TheCrushGridFillsItsTwentyFivePoints)
{
    SpawnCrushGrid(kAt);
    EXPECT_EQ(count_effects<efEffect::CFireStorm>(), 1);
    EXPECT_EQ(count_effects<efEffect::CGlaciation>(), 1);
    const auto rocks = all_effects_of<efEffect::CCrush>();
    ASSERT_EQ(rocks.size(), 13u);
    int centre = 0;
    for (const efEffect::CCrush* rock : rocks) {
        EXPECT_DOUBLE_EQ(rock->m_elapsed, -0.3);
        const float dx = rock->m_position[0] - kAt[0], dz = rock->m_position[2] - kAt[2];
        // The ring number is the distance in x plus the distance in z, divided by the spacing of
        // 5.
        const int k = static_cast<int>(std::lround((std::fabs(dx) + std::fabs(dz)) / 5.0f));
        EXPECT_TRUE(k == 0 || k == 3) << k;
        EXPECT_FLOAT_EQ(kAt[1] - rock->m_position[1], k == 0 ? 1.2f : 0.8f);
        centre += k == 0;
    }
    EXPECT_EQ(centre, 1);
    const auto bolts = all_effects_of<CLightningVolt>();
    // Three bolts for each of the eight points whose distance is 2 x 5 = 10.
    ASSERT_EQ(bolts.size(), 24u);
    for (const CLightningVolt* bolt : bolts) {
        EXPECT_DOUBLE_EQ(bolt->m_elapsed, -0.3);
        const float dx = bolt->m_end[0] - kAt[0], dz = bolt->m_end[2] - kAt[2];
        EXPECT_FLOAT_EQ(std::fabs(dx) + std::fabs(dz), 10.0f);
        // Each bolt comes down from 40 above the point it hits.
        EXPECT_FLOAT_EQ(bolt->m_start[1], bolt->m_end[1] + 40.0f);
    }
    EXPECT_EQ(count_effects<CThunderBall>(), 8);
    int swirls = 0;
    // The swirls are recognised by their width of 30.
    for (CBillboard* b : live_billboard_list(2))
        swirls += b->m_params.size[0] == 30.0f;
    EXPECT_EQ(swirls, 8);
    EXPECT_TRUE(played(L"ef077") && played(L"ef121"));
    EXPECT_FALSE(played(L"ef153")) << "the others wait 0.3 s";
}

// The spawner returns null for each of these ids, so an id is judged by the pillars and rocks it
// leaves in the table. Several ids share a layout: 55 and 385 both give 13 eruptions, 56 and 384
// both give 25 rocks.
TEST_F(EruptionTest, SpawnerIdsReachTheEruptionsAndFields)
{
    struct case_t {
        int id;
        std::size_t pillars;
        int rocks;
    };
    for (const case_t c : {case_t{413, 1, 1}, case_t{549, 2, 0}, case_t{586, 48, 0}, case_t{55, 13, 0},
                           case_t{385, 13, 0}, case_t{414, 5, 5}, case_t{415, 0, 13}, case_t{56, 0, 25},
                           case_t{384, 0, 25}}) {
        // Without this the counts would add up from one id to the next.
        ResetEffectEngine();
        EXPECT_EQ(SpawnEffectByIdScaled(c.id, kAt, 10.0f, nullptr), nullptr) << c.id;
        EXPECT_EQ(pillars().size(), c.pillars) << c.id;
        EXPECT_EQ(count_effects<efEffect::CCrush>(), c.rocks) << c.id;
    }
}

} // namespace
