// The smoke disc, petal and leaf falls, evasion sparks and slash streaks.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/impacts.h"
#include "effect/visual2/leaf_slash.h"
#include "effect/visual2/petal.h"
#include "effect/visual2/rotate_blow.h"

#include <cmath>

namespace {

using namespace effect_test;

class LeafSlashTest : public EffectTest {};

const float kAt[3] = {2.0f, 1.0f, 0.0f};

// The streak of a slash: the kind-5 primitive that stands along its direction.
CPrimitive* slash_streak()
{
    // The flashes of a slash have this same colour, so the colour is not enough; the streak is the
    // primitive aligned to its axis. The first match is returned, or null when there is none.
    for (CBillboard* b : live_billboard_list(5))
        if (auto* p = dynamic_cast<CPrimitive*>(b); p && p->m_alignToAxis && b->m_params.color == 0xC86464C8u)
            return p;
    return nullptr;
}

TEST_F(LeafSlashTest, SlashAnglesWrapAndMirror)
{
    struct case_t {
        float angle, mirror;
        float axis_x;  // sin of the angle the streak runs along
    };
    // The angle is measured from the upward direction, so -90 runs towards negative x. A negative
    // mirror value flips that to positive x, while 0 leaves the angle as it is, just like a
    // positive value.
    for (const case_t c : {case_t{-90.0f, 1.0f, -1.0f}, case_t{-90.0f, -1.0f, 1.0f}, case_t{90.0f, 0.0f, 1.0f}}) {
        ResetEffectEngine();
        SpawnSlashStreak(kAt, 1.0f, c.angle, c.mirror, 6.0f, 0.3);
        CPrimitive* streak = slash_streak();
        ASSERT_NE(streak, nullptr) << c.angle << " " << c.mirror;
        EXPECT_NEAR(streak->m_axis[0], c.axis_x, 1e-6f);
        EXPECT_NEAR(streak->m_axis[1], 0.0f, 1e-6f);
        // It crosses the point from 5 (s + L) behind to as far ahead.
        EXPECT_NEAR(streak->m_params.position[0], kAt[0] - 35.0f * c.axis_x, 1e-4f);
        // With scale 1 and length 6 the half path is 5 * (1 + 6) = 35, so the streak travels 70
        // units and passes the point halfway.
        EXPECT_NEAR(streak->m_tweens[kTweenPosition].p1[0], kAt[0] + 35.0f * c.axis_x, 1e-4f);
        // The delay passed as the last argument becomes a negative clock, so the streak exists at
        // once but starts 0.3 seconds later.
        EXPECT_DOUBLE_EQ(streak->m_elapsed, -0.3);
        EXPECT_FALSE(streak->m_zEnable);
    }
}

TEST_F(LeafSlashTest, SlashFlashesAndSoundsFollowATenthLater)
{
    SpawnSlashStreak(kAt, 2.0f, 0.0f, 0.0f, 6.0f, 0.5);
    int flashes = 0;
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_params.color == 0xC86464C8u && !dynamic_cast<CPrimitive*>(b)) {
            ++flashes;
            // The flashes start 0.1 and 0.15 after the streak's own delay of 0.5, at 0.6 and 0.65.
            // Either value is accepted because the list order is not what is being tested.
            EXPECT_TRUE(std::fabs(b->m_elapsed + 0.6) < 1e-9 || std::fabs(b->m_elapsed + 0.65) < 1e-9) << b->m_elapsed;
            EXPECT_FLOAT_EQ(b->m_tweens[kTweenSize].p1[0], 2.8f);
        }
    EXPECT_EQ(flashes, 2);
    // No update has run, so the delay of 0.5 has not passed and the sound must still be silent.
    EXPECT_FALSE(played(L"ef908")) << "its sounds wait with it";
}

TEST_F(LeafSlashTest, TheSmokeDiscFacesTheCameraAndFillsFromTheCentre)
{
    SpawnSmokeDisc(kAt);
    EXPECT_EQ(count_effects<efEffect::CSmokeBall>(), 1);
    const auto puffs = live_billboard_list(2);
    // The disc is 200 rings of three puffs each, so puffs 0 to 2 are the first ring and puff 3
    // opens the second.
    ASSERT_EQ(puffs.size(), 600u);
    // The view direction points away from the camera, so subtracting ten times that vector moves
    // the disc towards the viewer. The expected position is taken from the live draw context and
    // follows whatever view the fixture has set.
    const CEffectDrawContext& c = EffectDrawContext();
    for (int n = 0; n < 3; ++n) {
        // The first ring sits at the centre, ten units towards the camera.
        EXPECT_NEAR(puffs[n]->m_params.position[0], kAt[0] - 10.0f * c.viewDir.x, 1e-4f);
        EXPECT_NEAR(puffs[n]->m_params.position[1], kAt[1] - 10.0f * c.viewDir.y, 1e-4f);
        EXPECT_NEAR(puffs[n]->m_params.position[2], kAt[2] - 10.0f * c.viewDir.z, 1e-4f);
        EXPECT_EQ(puffs[n]->m_params.color & 0xFFFFFFu, 0xB4B4B4u);
        // The colour to be drawn, m_current, is separate from the one in m_params. Its alpha must
        // be 0 at first, or a puff would show during its wait.
        EXPECT_EQ(puffs[n]->m_current.color >> 24, 0u) << "hidden until its first step";
    }
    EXPECT_EQ(puffs[3]->m_params.color & 0xFFFFFFu, 0xF0F0F0u);
    EXPECT_DOUBLE_EQ(puffs[0]->m_elapsed, -0.5);
    // Each ring starts 0.005 after the one before. Puff 599 belongs to ring 599 / 3 = 199, so it
    // waits 0.5 + 0.995 = 1.495 seconds.
    EXPECT_DOUBLE_EQ(puffs[599]->m_elapsed, -(0.5 + 0.005 * 199));
}

TEST_F(LeafSlashTest, MapleSwirlsMakeFourFallsInTheirColoursAndKinds)
{
    SpawnMapleSwirl(kAt, 5.0f, 0.25);
    const auto falls = all_effects_of<efEffect::CSakura>();
    ASSERT_EQ(falls.size(), 4u);
    // The falls come in two pairs. The colour changes from one pair to the next, and within each
    // pair the kind goes from 3 to 5.
    const std::uint32_t colours[4] = {0xC8FFFFFFu, 0xC8FFFFFFu, 0xFFC83232u, 0xFFC83232u};
    const int kinds[4] = {3, 5, 3, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(falls[i]->m_texture, L"maple");
        EXPECT_EQ(falls[i]->m_colour, colours[i]);
        EXPECT_EQ(falls[i]->m_kind, kinds[i]);
        EXPECT_FLOAT_EQ(falls[i]->m_spread, 12.0f);
        // The ground height is absolute: the point's own height less the 5 passed as the drop.
        EXPECT_FLOAT_EQ(falls[i]->m_groundHeight, kAt[1] - 5.0f);
        EXPECT_FLOAT_EQ(falls[i]->m_petalSize, 0.4f);
        EXPECT_EQ(falls[i]->m_count, 30);
    }
}

TEST_F(LeafSlashTest, TheSakuraBlossomStacksEightFalls)
{
    SpawnSakuraBlossom(kAt);
    const auto falls = all_effects_of<efEffect::CSakura>();
    ASSERT_EQ(falls.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(falls[i]->m_centre[1], kAt[1] + 0.9f * static_cast<float>(i));
        // Each fall has its own ground, 6 below its centre, so the ground rises with the stack.
        // For the top fall the centre is 6.3 above the point and its ground 0.3 above it.
        EXPECT_FLOAT_EQ(falls[i]->m_groundHeight, kAt[1] + 0.9f * static_cast<float>(i) - 6.0f);
    }
    EXPECT_EQ(count_effects<efEffect::CRotateBlow>(), 1);
}

TEST_F(LeafSlashTest, SpawnerIdsReachTheLeavesAndSlashes)
{
    EffectSpawnRequest r;
    r.position[1] = 1.0f;
    r.scale = 3.0f;
    r.param1 = 0.5f;
    r.id = 601;
    SpawnEffectById(r);
    int sparks = 0;
    // The sparks are split between two billboard kinds, and the ten expected are the total of
    // both.
    for (int kind : {2, 5})
        for (CBillboard* b : live_billboard_list(kind)) {
            ++sparks;
            const float dx = b->m_params.position[0], dz = b->m_params.position[2];
            // The request leaves x and z at their defaults, so the spark's own x and z give its
            // distance from the centre, which equals the scale of 3.
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 3.0f, 1e-4f);
        }
    EXPECT_EQ(sparks, 10);
    ResetEffectEngine();
    r.id = 599;
    SpawnEffectById(r);
    EXPECT_EQ(count_effects<efEffect::CSakura>(), 16);
    EXPECT_EQ(count_effects<efEffect::CSmokeBall>(), 1);
    // The same request object is used for each id, so its position, scale and parameter carry
    // over; just the id changes.
    ResetEffectEngine();
    // Sounds recorded for the earlier ids are dropped here, so that sb023 can only have come from
    // id 597.
    played_sounds().clear();
    r.id = 597;
    SpawnEffectById(r);
    EXPECT_EQ(count_effects<efEffect::CSakura>(), 4);
    EXPECT_TRUE(played(L"sb023"));
    ResetEffectEngine();
    r.id = 602;
    SpawnEffectById(r);
    // Counts in the same way as slash_streak, which would stop at the first of the nine.
    int streaks = 0;
    for (CBillboard* b : live_billboard_list(5))
        if (auto* p = dynamic_cast<CPrimitive*>(b); p && p->m_alignToAxis && b->m_params.color == 0xC86464C8u)
            ++streaks;
    EXPECT_EQ(streaks, 9);
}

} // namespace
