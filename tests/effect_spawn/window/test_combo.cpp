// Combo bursts and chant streaks.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/combo.h"

namespace {

using namespace effect_test;

// Steps combo bursts and aria streaks through chosen times and counts the billboards and models
// they have made by then. Both effects are driven by UpdateEffects and can end inside a step, so a
// test that expects an end keeps the slot number beforehand and asks still_registered, without
// touching the old pointer. Parts carry no label of their origin, so they are told apart by kind,
// lifetime or colour.
class ComboTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(ComboTest, ALongStepMakesEveryTickButStopsAtFourAndThreeRings)
{
    auto* combo = new efEffect::CCombo(kAt, 1.0f, 0xC8C86432u, 0xC86464C8u, true, 5);
    EXPECT_FLOAT_EQ(combo->m_position[1], 0.3f);
    // Read now because the burst may no longer exist after a later update.
    const std::int32_t slot = combo->m_slot;
    UpdateEffects(0);
    EXPECT_EQ(live_billboard_list(5).size(), 1u);  // the disc
    UpdateEffects(0.25);  // 12 sparks, 2 rings and tubes of the first series, 3 of the second
    EXPECT_EQ(combo->m_ringCount, 2u);
    EXPECT_EQ(combo->m_ring2Count, 3u);
    EXPECT_EQ(count_effects<CEffectModel>(), 5);
    // One disc, 12 sparks and 5 rings make 18 billboards; the 5 tubes are models and are counted
    // separately above.
    EXPECT_EQ(live_billboard_list(5).size(), 1u + 12u + 2u + 3u);
    UpdateEffects(1.0);  // ends with the fourth ring (and is gone: nothing of it is read after)
    EXPECT_FALSE(still_registered(combo, slot));
}

TEST_F(ComboTest, AriaPulsesAtMostOneRingPerStepAndNoneNearItsEnds)
{
    auto* aria = CreateAria(kAt, 2, 4.0f, 1.2);
    EXPECT_FLOAT_EQ(aria->m_position[2], -1.0f);
    UpdateEffects(0);
    // Streaks are also of kind 5, so rings are picked out by their lifetime of 0.6 s.
    auto rings = [] {
        int n = 0;
        for (CBillboard* b : live_billboard_list(5))
            if (b->m_lifetime == 0.6)
                ++n;
        return n;
    };
    UpdateEffects(0.3);  // at 0.3 s exactly: not yet
    EXPECT_EQ(rings(), 0);
    UpdateEffects(0.7);  // three ticks of 0.2 s, one ring
    EXPECT_EQ(rings(), 1);
    // The aria lasts 1.2 s, so new rings stop at 1.1 s.
    UpdateEffects(0.15);  // 1.15 s: within the last 0.1 s
    EXPECT_EQ(rings(), 1);
}

TEST_F(ComboTest, AriaSettersAndTransparentStreaks)
{
    auto* aria = CreateAria(kAt, 1, 4.0f, 1.2);
    const float moved[3] = {1, 2, 3};
    aria->SetPosition(moved);
    // CreateAria moved the z of 0 to -1, but SetPosition stores the given z unshifted.
    EXPECT_FLOAT_EQ(aria->m_position[2], 3.0f);
    aria->SetAlpha(0);
    // Turns the rings off, so the six billboards counted below are streaks alone.
    aria->SetFlag(0, 7);
    EXPECT_FALSE(aria->m_ringsOn);
    aria->SetScale(2.0f);
    EXPECT_FLOAT_EQ(aria->m_sizeFactor, 2.0f);
    UpdateEffects(0);
    UpdateEffects(0.06);
    const std::vector<CBillboard*> streaks = live_billboard_list(5);
    ASSERT_EQ(streaks.size(), 6u);
    for (CBillboard* b : streaks)
        EXPECT_EQ(b->m_params.color >> 24, 0u);
    // The alpha is masked off because SetAlpha(0) cleared it; the RGB still differs from streak to
    // streak.
    EXPECT_EQ(streaks[0]->m_params.color & 0xFFFFFFu, 0xFF6446u);
    EXPECT_EQ(streaks[1]->m_params.color & 0xFFFFFFu, 0xC83232u);
    EXPECT_EQ(streaks[2]->m_params.color & 0xFFFFFFu, 0xC86432u);
}

TEST_F(ComboTest, AriaTypesAndRequestDefaults)
{
    struct case_t {
        float param1, param2;
        std::uint32_t colour1;
        double duration;
    };
    // A param2 of zero gives the default 1.2 s. Type 7.9 gets a different colour from 8.0, so the
    // fraction is cut off, not rounded. Negative types fall back to white, and so does 1e30, which
    // does not fit an int and could not be converted directly.
    for (const case_t c : {case_t{0.0f, 0.0f, 0xFFFFFFu, 1.2}, case_t{8.0f, 2.0f, 0xFFFFFFu, 2.0},
                           case_t{7.9f, 0.5f, 0x5FBEFFu, 0.5}, case_t{-3.0f, 0.0f, 0xFFFFFFu, 1.2},
                           case_t{1e30f, 0.0f, 0xFFFFFFu, 1.2}}) {
        ResetEffectEngine();
        EffectSpawnRequest q;
        q.param1 = c.param1;
        q.param2 = c.param2;
        efEffect::CAria* aria = CreateAriaFromRequest(q);
        EXPECT_EQ(aria->m_colour1, c.colour1) << c.param1;
        EXPECT_DOUBLE_EQ(aria->m_duration, c.duration);
    }
}

} // namespace
