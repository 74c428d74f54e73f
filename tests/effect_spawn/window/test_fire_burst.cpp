// Fire bombs, ground fires and moving fire.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect/visual/fire_burst.h"

namespace {

using namespace effect_test;

// Checks the fire bombs, ground fires and moving fires, whose constructors register them, so the
// tests can read m_slot at once and go straight to the updates. Time is stepped by hand, and the
// results are read from the effects' own counters, from the shared billboard managers and from the
// list of live effects. Embers are billboards of kind 5 told apart by their throw function, and
// rings are counted as CEffectModel objects.
class FireBurstTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

int embers()
{
    int n = 0;
    if (g_vertexMgrs[5])
        for (const CBillboard* b : g_vertexMgrs[5]->m_billboards)
            n += b && b->m_tweens[kTweenPosition].invoke == efEffect::MolotovThrowTween;
    // Comparison binds tighter than the logical and, so each entry adds 1 or 0, and a null entry
    // adds 0 without being read.
    return n;
}

TEST_F(FireBurstTest, BombThrowsEmbersAndThreeRingsAndEndsAtEightTenths)
{
    auto* bomb = new efEffect::CMolotov(kAt, 0.35f, 3.0f, 12, 0xA0C85032u, 0xC8F0321Fu, 0.04, 1.2, 1.0f, 0.9f);
    const std::int32_t slot = bomb->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.6);
    // Twelve embers at 0.04 s apart need at most 0.48 s, so at 0.6 s the count has stopped them
    // and not the clock.
    EXPECT_EQ(bomb->m_ballsMade, 12);
    EXPECT_EQ(embers(), 12);
    EXPECT_EQ(bomb->m_rings, 3);
    EXPECT_EQ(count_effects<CEffectModel>(), 3);
    // 0.6 + 0.21 = 0.81 s, just past the end at 0.8 s.
    UpdateEffects(0.21);
    EXPECT_FALSE(still_registered(bomb, slot));
}

TEST_F(FireBurstTest, NoIntervalNoEmbersAndNoFlameNoRings)
{
    // The interval is 0.0 here where the bomb above has 0.04. It has to mean no embers, because a
    // loop advancing by zero would not finish. The last argument, 0.9 above and 0 here, turns the
    // rings off.
    auto* bomb = new efEffect::CMolotov(kAt, 0.35f, 3.0f, 12, 0xA0C85032u, 0xC8F0321Fu, 0.0, 1.2, 1.0f, 0.0f);
    UpdateEffects(0);
    UpdateEffects(0.5);
    EXPECT_EQ(bomb->m_ballsMade, 0);
    EXPECT_EQ(embers(), 0);
    EXPECT_EQ(bomb->m_rings, 0);
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
}

TEST_F(FireBurstTest, EmbersOfSpeedZeroHopInPlaceWithoutTheirRangeDraws)
{
    // Both range draws of an ember of speed 0 give 0: its throw stays at (0, 0, 0).
    new efEffect::CMolotov(kAt, 0.35f, 0.0f, 1, 0xA0C85032u, 0xC8F0321Fu, 0.5, 1.2, 1.0f, 0.0f);
    UpdateEffects(0);
    UpdateEffects(0.5);
    // Stops the test when no ember exists, since the loop below would then pass without checking
    // anything.
    ASSERT_EQ(embers(), 1);
    for (const CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        if (!b || b->m_tweens[kTweenPosition].invoke != efEffect::MolotovThrowTween)
            continue;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(b->m_tweens[kTweenPosition].p1[i], 0.0f);
    }
}

TEST_F(FireBurstTest, AlternateGroupFireDrawsInGroupThreeButEmbersStayInFive)
{
    auto* fire = new efEffect::CFire(kAt, 0.35f, 3.0f, 4, 0xA0C85032u, 0xC8F0321Fu, 1, 0.04, 1.2, 1.0f, 1.0f);
    UpdateEffects(0);
    // 0.25 s has room for six intervals of 0.04 s, so it is the count of 4 that limits the embers.
    UpdateEffects(0.25);
    EXPECT_EQ(fire->m_rings, 2);
    EXPECT_GT(live_billboards(3), 0u);
    EXPECT_EQ(embers(), 4);
    const CEffectModel* tube = first_effect<CEffectModel>();
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->m_group, 3);
    EXPECT_TRUE(tube->m_zEnable);
}

TEST_F(FireBurstTest, MovingFireEndsWithTheTickThatReachesItsEnd)
{
    const float end[3] = {10, 0, 0};
    auto* quick = new efEffect::CMoveFire(kAt, end, 0xC8C85032u, 0.02, 1.0f);
    std::int32_t slot = quick->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.03);
    EXPECT_FALSE(still_registered(quick, slot));
    auto* slow = new efEffect::CMoveFire(kAt, end, 0xC8C85032u, 0.5, 1.0f);
    slot = slow->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.2);
    EXPECT_TRUE(still_registered(slow, slot));
    // 0.2 + 0.31 = 0.51 s passes the duration of 0.5 s, while the first step left it short.
    UpdateEffects(0.31);
    EXPECT_FALSE(still_registered(slow, slot));
}

TEST_F(FireBurstTest, RecipesPlayTheirSoundsAndBuildOneBomb)
{
    struct case_t {
        void (*build)(const float*, float);
        std::size_t sounds;
        int count;
    };
    for (const case_t c : {case_t{SpawnFireBurstSmall, 2, 12}, case_t{SpawnFireBurstMedium, 3, 15},
                           case_t{SpawnFireBurstLarge, 4, 18}}) {
        ResetEffectEngine();
        // The sound list is emptied separately for each recipe, so the counts do not add up over
        // the cases.
        played_sounds().clear();
        c.build(kAt, 2.0f);
        EXPECT_EQ(played_sounds().size(), c.sounds);
        // The recipes return nothing, so the bomb has to be looked up among the live effects.
        auto* bomb = first_effect<efEffect::CMolotov>();
        ASSERT_NE(bomb, nullptr);
        EXPECT_EQ(bomb->m_ballCount, c.count);
        // The size follows the scale: 2 / 20 + 0.3 = 0.4.
        EXPECT_FLOAT_EQ(bomb->m_ballSize, 2.0f / 20.0f + 0.3f);
    }
}

} // namespace
