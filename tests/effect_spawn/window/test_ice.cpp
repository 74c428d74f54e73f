// Ice needles, needle columns, blizzards and the frost vortex.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/ice.h"

#include <cmath>

namespace {

using namespace effect_test;

// Builds needles, columns, blizzards and the vortex and checks how many models, billboards and
// sounds each gives, how large the pieces are and when the effect leaves its slot. Needles and the
// column come back unregistered, so a test either registers them before stepping or deletes them.
// A zero-length UpdateEffects comes first, since a needle makes its first step there; later steps
// are picked to land just past a tick or the end of a life. Counts are read from the engine's
// shared tables.
class IceTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(IceTest, NeedleStepsGrowFromFiveEighthsToFull)
{
    EffectSpawnRequest r;
    r.param1 = 4.0f;
    r.rotation[0] = 1.0f;
    r.scale = 2.0f;
    efEffect::CIceNeedle* needle = SpawnIceNeedle(r);
    EXPECT_EQ(needle->m_stepCount, 4);
    needle->Register(1);
    const std::int32_t slot = needle->m_slot;
    UpdateEffects(0);
    EXPECT_EQ(needle->m_stepsDone, 1) << "the first step comes on the first update";
    // Later steps are 0.18 s apart, at 0.18, 0.36 and 0.54, so 0.6 s covers the remaining three.
    UpdateEffects(0.6);  // one long step makes the other three at once
    ASSERT_EQ(needle->m_stepsDone, 4);
    ASSERT_EQ(needle->m_bodies.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        // With scale 2 the sizes are 1.25, 1.5, 1.75 and 2.0, and the bodies grow to 3.45 times
        // that in height, 6.9 for the last.
        const float sz = 2.0f * static_cast<float>(5 + s) / 8.0f;
        ASSERT_NE(needle->m_bodies[s], nullptr);
        EXPECT_FLOAT_EQ(needle->m_bodies[s]->m_params.size[0], sz) << s;
        EXPECT_FLOAT_EQ(needle->m_bodies[s]->m_tweens[kTweenSize].p1[1], 3.45f * sz) << s;
    }
    // Five models for each of the four steps.
    EXPECT_EQ(count_effects<CEffectModel>(), 20);
    // The total of 1.35 s lies just past the end at 3 x 0.18 + 0.8 = 1.34 s.
    UpdateEffects(0.75);  // ends at 3 x 0.18 + 0.8
    EXPECT_FALSE(still_registered(needle, slot));
}

TEST_F(IceTest, SingleStepNeedleIsFullSizeAndVerticalWithoutDirection)
{
    EffectSpawnRequest r;
    r.param1 = 1.0f;
    efEffect::CIceNeedle* needle = SpawnIceNeedle(r);
    needle->Register(1);
    UpdateEffects(0);
    ASSERT_EQ(needle->m_bodies.size(), 1u);
    // A lone step counts as the last one and gets the full size, not the 5/8 that opens a longer
    // row.
    EXPECT_FLOAT_EQ(needle->m_bodies[0]->m_params.size[0], 1.0f);
    EXPECT_FLOAT_EQ(needle->m_bodies[0]->m_tweens[kTweenSize].p1[0], 1.5f);
    std::vector<CEffectModel*> models;
    // Collects the models in slot order, which the checks below take as creation order: one
    // upright model, then two pairs whose x axes mirror each other.
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* m = dynamic_cast<CEffectModel*>(g_effectSlots.entries[i]))
            models.push_back(m);
    ASSERT_EQ(models.size(), 5u);
    EXPECT_FLOAT_EQ(models[0]->m_axis[0], 0.0f);
    EXPECT_FLOAT_EQ(models[1]->m_axis[0], -models[2]->m_axis[0]);
    EXPECT_FLOAT_EQ(models[3]->m_axis[0], -models[4]->m_axis[0]);
    EXPECT_EQ(models[0]->m_hookValue, 2);
}

TEST_F(IceTest, NegativeStepsPointAgainstTheYawAndNonsenseCountsStayBounded)
{
    EffectSpawnRequest r;
    // The sign picks the direction and the size gives the count: -2.5 becomes two steps pointing
    // to negative x, with the half dropped.
    r.param1 = -2.5f;
    r.rotation[0] = 1.0f;
    efEffect::CIceNeedle* needle = SpawnIceNeedle(r);
    EXPECT_EQ(needle->m_stepCount, 2);
    EXPECT_FLOAT_EQ(needle->m_directionX, -1.0f);
    delete needle;
    // Converting NaN or 1e30 straight to an int is undefined in C++, so the count has to be
    // bounded before the conversion. Zero must still give at least one step.
    for (float p : {std::nanf(""), 1e30f, 0.0f}) {
        r.param1 = p;
        efEffect::CIceNeedle* other = SpawnIceNeedle(r);
        EXPECT_GE(other->m_stepCount, 1);
        EXPECT_LE(other->m_stepCount, 1000);
        delete other;
    }
}

TEST_F(IceTest, ShatteredNeedleThrowsTrailsAndShards)
{
    EffectSpawnRequest r;
    r.param1 = 1.0f;
    r.scale = 2.0f;
    SpawnIceNeedle(r)->Register(1);
    UpdateEffects(0);
    // The first update creates the needle models, and they need an update of their own before time
    // counts for them. The 0.81 s that follow then pass their 0.8 s life.
    UpdateEffects(0);  // the needles' own first update
    const std::uint32_t before = live_billboards(5);
    UpdateEffects(0.81);  // the needles' lives end: each shatters
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
    EXPECT_GT(live_billboards(5), before);
}

TEST_F(IceTest, NeedleColumnStacksEighteenNeedlesTopDown)
{
    EffectSpawnRequest r;
    r.scale = 0.5f;
    efEffect::CIceSpecial* column = SpawnIceSpecial(r);
    // The eighteen needles can already be counted while the column itself is still unregistered
    // and waits for its caller.
    EXPECT_EQ(count_effects<efEffect::CIceNeedle>(), 18);
    EXPECT_EQ(column->m_flags & EFFECT_REGISTERED, 0u);
    EXPECT_FLOAT_EQ(column->m_top[1], 52.5f * 0.5f);
    column->Register(1);
    UpdateEffects(0);
    UpdateEffects(0.5);
    EXPECT_EQ(column->m_bodies.size(), 1u);
    std::vector<EffectScreenRect> rects;
    column->AddScreenRects(&rects);
    EXPECT_EQ(rects.size(), 1u);
}

TEST_F(IceTest, BlizzardStepOfAFifthOfATenthMakesTwentyStreaksAndFiveFlakes)
{
    new efEffect::CBlizzard(kAt, true, true, 3.0, 0.0, 8.0f, 12.0f);
    UpdateEffects(0);
    // The remaining 0.005 s is less than a tick and makes nothing. Five ticks give 4 streaks and 1
    // flake each.
    UpdateEffects(0.055);  // five ticks of 0.01 s
    int streaks = 0, flakes = 0;
    for (const CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        // The manager's list can hold empty entries, which must be skipped before the texture
        // coordinates are read.
        if (!b)
            continue;
        // Streaks and flakes share a kind and are told apart by this coordinate; 0.25 is exact in
        // binary, so the equality holds.
        if (b->m_params.uv[2] == 0.25f)
            ++streaks;
        else
            ++flakes;
    }
    EXPECT_EQ(streaks, 20);
    EXPECT_EQ(flakes, 5);
}

TEST_F(IceTest, BlizzardBuildersRegisterTheirStorms)
{
    struct case_t {
        void (*build)(const float*, float);
        int storms;
        std::size_t sounds;
        std::uint32_t rings;
    };
    for (const case_t c : {case_t{SpawnBlizzard, 2, 3, 2}, case_t{SpawnBlizzardPair, 4, 4, 4},
                           case_t{SpawnBlizzardQuiet, 4, 0, 0}}) {
        ResetEffectEngine();
        // The sound counts are exact, so what the previous builder played has to go first.
        played_sounds().clear();
        c.build(kAt, 1.0f);
        EXPECT_EQ(count_effects<efEffect::CBlizzard>(), c.storms);
        EXPECT_EQ(played_sounds().size(), c.sounds);
        EXPECT_EQ(live_billboards(5), c.rings);
    }
    // Looks at a storm left by the last builder in the table; it must be gone after 3.01 s, just
    // past its life of 3 s.
    auto* storm = first_effect<efEffect::CBlizzard>();
    ASSERT_NE(storm, nullptr);
    EXPECT_EQ(storm->m_group, kEffectUpdateOnlyGroup);
    const std::int32_t slot = storm->m_slot;
    UpdateEffects(0);
    UpdateEffects(3.01);
    EXPECT_FALSE(still_registered(storm, slot));
}

TEST_F(IceTest, BlizzardWithABodyEndsWithIt)
{
    auto* storm = new efEffect::CBlizzard(kAt, false, false, 1.0, 0.0, 8.0f, 12.0f);
    EXPECT_EQ(storm->m_flags & EFFECT_REGISTERED, 0u);
    // Built with both switches false, the storm does not register itself, unlike the one in the
    // tick test, and it does report a screen rectangle. It ends at 0.5 + 0.51 = 1.01 s, past its
    // life of 1 s.
    storm->Register(1);
    const std::int32_t slot = storm->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.5);
    std::vector<EffectScreenRect> rects;
    storm->AddScreenRects(&rects);
    EXPECT_EQ(rects.size(), 1u);
    UpdateEffects(0.51);
    EXPECT_FALSE(still_registered(storm, slot));
}

TEST_F(IceTest, FrostVortexMakesRingsSmokeAndGlints)
{
    // No update follows: all models, billboards and sounds come from within the call itself.
    SpawnFrostVortex(kAt, 1.0f);
    EXPECT_EQ(count_effects<CEffectModel>(), 10);
    EXPECT_EQ(live_billboards(2), 300u);
    EXPECT_EQ(live_billboards(5), 25u);
    EXPECT_EQ(played_sounds().size(), 5u);
}

} // namespace
