// Poison bubbles, flare bodies, slash flashes and their builders.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/slash.h"

namespace {

using namespace effect_test;

// Steps poison, slash and flare effects by chosen amounts and counts the sprites each step leaves,
// or reads the start times that a builder gave its pieces. Effects held by the engine are followed
// through a slot saved before stepping, since the engine deletes them when they end. The flare
// body stays outside the engine, so its test updates and deletes it directly. Sprite lists are
// read by index, which relies on them keeping the order of creation.
class SlashTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(SlashTest, BubblesComeTenATickAndOneLongStepMakesThemAll)
{
    const float up[3] = {0, 1, 0};
    auto* poison = new efEffect::CBubblePoison(kAt, up, 0xC832C832u, 4.0f);
    const std::int32_t slot = poison->m_slot;
    UpdateEffects(0);
    // Batches of ten fall due every 0.1 s, so a single step of 0.35 s must catch up on those at
    // 0.1, 0.2 and 0.3: 30 bubbles.
    UpdateEffects(0.35);
    EXPECT_EQ(live_billboard_list(2).size(), 30u);
    UpdateEffects(0.64);  // 0.99 s: six more batches, still alive
    EXPECT_TRUE(still_registered(poison, slot));
    UpdateEffects(0.01);
    EXPECT_FALSE(still_registered(poison, slot));
}

TEST_F(SlashTest, SteadyFramesMakeTenBatches)
{
    const float side[3] = {1, 0, 0};
    auto* poison = new efEffect::CBubblePoison(kAt, side, 0xC8C86432u, 4.0f);
    const std::int32_t slot = poison->m_slot;
    UpdateEffects(0);
    int made = 0, frames = 0;
    // The frame limit stops the loop if the effect never ends.
    while (still_registered(poison, slot) && frames < 200) {
        const std::size_t before = live_billboard_list(2).size();
        // 1/64 is exact in binary, so 64 steps add up to exactly 1.0 and the frame count below can
        // be tested for equality.
        UpdateEffects(1.0 / 64);
        const std::size_t after = live_billboard_list(2).size();
        // Bubbles may also end during a frame. The sizes are unsigned, so subtracting after a drop
        // would wrap to a huge number.
        if (after > before)
            made += static_cast<int>(after - before);
        ++frames;
    }
    EXPECT_EQ(frames, 64);
    EXPECT_GE(made, 90);  // the first batches' bubbles may have ended by the last
}

TEST_F(SlashTest, SlashFlashesByStepLength)
{
    struct case_t {
        double first;
        std::uint32_t flashes;
        bool ended;
    };
    for (const case_t c : {case_t{0.12, 3, true}, case_t{0.1, 2, false}, case_t{0.03, 0, false}}) {
        ResetEffectEngine();
        auto* skill = new efEffect::CTessalySkill1(kAt, 40.0f, 0x786464C8u, -0.1f);
        const std::int32_t slot = skill->m_slot;
        UpdateEffects(0);
        UpdateEffects(c.first);
        EXPECT_EQ(still_registered(skill, slot), !c.ended) << c.first;
        // An ended skill is already deleted, so its counter can be read only in the cases where it
        // lives on.
        if (!c.ended) {
            EXPECT_EQ(skill->m_flashCount, c.flashes) << c.first;
        }
        // The flashes are sprites of their own and outlast the skill: the 0.12 s case still shows
        // three after it has gone.
        EXPECT_EQ(live_billboard_list(5).size(), c.flashes);
    }
}

TEST_F(SlashTest, FlareBodyAgesOnlyWhileItsMaskMatches)
{
    auto* flare = new efEffect::CFlareBurst(kAt, 1.0f, 2.0f, 0.6, 0.1);
    // Slot -1 means that the engine does not hold this flare, hence the direct Update calls and
    // the delete at the end.
    EXPECT_EQ(flare->m_slot, -1);
    EXPECT_DOUBLE_EQ(flare->m_elapsed, 0.1);
    std::vector<EffectScreenRect> rects;
    flare->AddScreenRects(&rects);
    EXPECT_EQ(rects.size(), 1u);
    flare->m_updateMask = kEffectMaskActor;
    // The flare is marked for actors while the current pass is for plain effects, so a whole
    // second goes by without ageing the body, and Update still reports it alive.
    g_effectUpdateMask = kEffectMaskPlain;
    EXPECT_TRUE(flare->Update(1.0));
    EXPECT_DOUBLE_EQ(flare->m_body->m_elapsed, 0.0);
    g_effectUpdateMask = kEffectMaskAll;
    EXPECT_TRUE(flare->Update(0.5));
    EXPECT_FALSE(flare->Update(0.2));
    delete flare;
}

TEST_F(SlashTest, SlashHitSizesZeroMeanSixAndTwelve)
{
    struct case_t {
        void (*hit)(const float*, bool, float);
        float size;
        float width;
    };
    // A negative size gives the same width as zero, so both select the builder's default.
    for (const case_t c : {case_t{SpawnSlashHitSmall, 0.0f, 40.0f}, case_t{SpawnSlashHitLarge, 0.0f, 80.0f},
                           case_t{SpawnSlashHitSmall, -2.0f, 40.0f}}) {
        ResetEffectEngine();
        c.hit(kAt, false, c.size);
        auto* skill = first_effect<efEffect::CTessalySkill1>();
        ASSERT_NE(skill, nullptr);
        EXPECT_FLOAT_EQ(skill->m_width, c.width);
        EXPECT_EQ(skill->m_colour, 0x78C85032u);
    }
}

TEST_F(SlashTest, BloodSplashShowsAtOnceAndDropsFollowFromAQuarterSecond)
{
    SpawnBloodBurst(kAt, 6.0f);
    const std::vector<CBillboard*> sprites = live_billboard_list(2);
    ASSERT_EQ(sprites.size(), 25u);
    EXPECT_DOUBLE_EQ(sprites[0]->m_elapsed, -0.28);
    // The 24 drops start 0.02 s apart: the last waits 0.28 + 0.46 = 0.74 s. The splash comes after
    // them in the list and has no delay.
    EXPECT_DOUBLE_EQ(sprites[23]->m_elapsed, -(0.28 + 0.02 * 23));
    EXPECT_DOUBLE_EQ(sprites[24]->m_elapsed, 0.0);
    EXPECT_FLOAT_EQ(sprites[24]->m_params.size[0], 5.6f);
}

TEST_F(SlashTest, FlareFanStartsItsFlaresAHalfTenthApart)
{
    EffectSpawnRequest q;
    q.scale = 2.0f;
    SpawnFlareFan(q);
    const std::vector<CBillboard*> pieces = live_billboard_list(5);
    ASSERT_EQ(pieces.size(), 22u);
    for (int i = 0; i < 20; ++i)
        EXPECT_DOUBLE_EQ(pieces[i]->m_elapsed, -0.05 * i);
    EXPECT_FLOAT_EQ(pieces[0]->m_params.position[1], -2.0f);
}

} // namespace
