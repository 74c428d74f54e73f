// Fire spears and their recipes, talisman thunder and the flying talismans: the pictures they own,
// their steps, their draws and the strikes at their arrival.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/draw_state_check.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/primitive.h"
#include "effect_engine/thunder.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/fire_spear.h"
#include "effect/visual2/status_items.h"
#include "effect/visual2/talismans.h"

#include <cmath>

namespace {

using namespace effect_test;

// Builds spears and talismans, moves the effect clock by hand and checks what the engine then
// holds: registered effects, live billboards, played sounds and the effects' own fields. Effects
// come from constructors or spawn functions and are found again by type, so they register
// themselves. Where time is stepped, an update of zero length comes first and gives new effects
// their first update before time passes. The steps after it are chosen to land inside a stage or
// just past its end. ExpectOwnedDraw wants exactly one picture from a draw that restores the
// device.
class SpearTalismanTest : public EffectTest {
protected:
    // Every owned draw puts back what it changed, the world transform too, and draws its picture.
    void ExpectOwnedDraw(CEffect& effect) { EXPECT_EQ(ExpectDrawLeavesStatesAsFound(device, effect), 1u); }
};

const float kAt[3] = {0.0f, 0.0f, 0.0f};
// Start and target differ in x alone, so position[0] shows how far a flight has come.
const float kEast[3] = {8.0f, 0.0f, 0.0f};

std::vector<CLightningVolt*> volts() { return all_effects_of<CLightningVolt>(); }

TEST_F(SpearTalismanTest, AThrownSpearRisesHoversAndFliesAlongItsPath)
{
    efEffect::CFireSpear* spear = SpawnThrownSpear(L"spear_n", kAt, kEast);
    ASSERT_NE(spear, nullptr);
    ASSERT_NE(spear->m_sprite, nullptr);
    EXPECT_EQ(spear->m_group, 2);
    // The hover point lies behind the start, away from the target at x = 8. Its height is only
    // bounded, from 4.5 to 6.5.
    EXPECT_FLOAT_EQ(spear->m_hover[0], -5.75f);
    EXPECT_GE(spear->m_hover[1], 4.5f);
    EXPECT_LE(spear->m_hover[1], 6.5f);
    EXPECT_FLOAT_EQ(spear->m_sprite->m_params.size[0], 0.14432989f * 3.0f);
    // Taken while the spear is registered, for the later question whether this slot still holds
    // it.
    const std::int32_t slot = spear->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(0.15);
    float half[3];
    // After 0.15 s the picture stands at path parameter 0.25; after 0.35 s it is at the hover
    // point, and after 0.65 s the spear is gone.
    spear->PathAt(0.25f, half);
    EXPECT_NEAR(spear->m_sprite->m_current.position[0], half[0], 1e-4f);
    UpdateEffects(0.2);
    EXPECT_FLOAT_EQ(spear->m_sprite->m_current.position[0], spear->m_hover[0]);
    EXPECT_TRUE(played(L"ef037"));
    EXPECT_FALSE(played(L"ef044"));  // no launch rings on a spear without rings
    UpdateEffects(0.3);
    EXPECT_FALSE(still_registered(spear, slot));
    EXPECT_FALSE(played(L"sb020"));  // no impact size: nothing at the landing
}

TEST_F(SpearTalismanTest, AMaskedSpearAndItsSpriteStandStill)
{
    auto* spear = new efEffect::CFireSpear(L"spear_f", kAt, kEast, kEast, 3.0f, 1.0f, 1, 0.05, 0.05, 1.0, 0.0);
    UpdateEffects(0.0);
    UpdateEffects(0.1);
    const double elapsed = spear->m_elapsed, sprite = spear->m_sprite->m_elapsed;
    const std::uint32_t puffs = live_billboards(5);
    // The sprite is an effect with a clock of its own, so both clocks must stop under this mask.
    // The puff count shows that emission stops with them.
    g_effectUpdateMask = kEffectMaskActor;
    UpdateEffects(0.1);
    UpdateEffects(0.1);
    g_effectUpdateMask = kEffectMaskAll;
    EXPECT_DOUBLE_EQ(spear->m_elapsed, elapsed);
    EXPECT_DOUBLE_EQ(spear->m_sprite->m_elapsed, sprite);
    EXPECT_EQ(live_billboards(5), puffs);
}

TEST_F(SpearTalismanTest, TwoTenthsOfFlightMakeFourEmissionsOfEightPuffsForThePreviousStep)
{
    // Rise and hover take 0.05 s each, so the first step of 0.1 s ends where the flight begins.
    // Emissions lag one step, which is why a second step is needed.
    auto* spear = new efEffect::CFireSpear(L"spear_f", kAt, kAt, kEast, 3.0f, 1.0f, 1, 0.05, 0.05, 1.0, 0.0);
    UpdateEffects(0.0);
    UpdateEffects(0.1);
    UpdateEffects(0.1);
    std::vector<CBillboard*> puffs;
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_lifetime == 0.4)
            puffs.push_back(b);
    // Stops the test on a wrong count, as the loop reads up to index 24. Four emissions of eight
    // make 32, aged 0.1, 0.075, 0.05 and 0.025 s at indices 0, 8, 16 and 24.
    ASSERT_EQ(puffs.size(), 32u);
    // The emission at (elapsed - 0.1) + 0.025 k starts 0.1 - 0.025 k old.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(puffs[8 * k]->m_elapsed, 0.1 - 0.025 * k, 1e-9) << k;
    (void)spear;
}

TEST_F(SpearTalismanTest, ABurningSpearLeavesItsHoverPointWithRingsAndSetsAFireWhereItLands)
{
    // Rise, hover and flight last 0.1 s each, ending at 0.1, 0.2 and 0.3 s. The updates stop at
    // 0.1, 0.25 and 0.35 s, so each group of sounds is tied to one stage.
    auto* spear = new efEffect::CFireSpear(L"spear_f", kAt, kAt, kEast, 3.0f, 6.0f, 2, 0.1, 0.1, 0.1, 0.05);
    UpdateEffects(0.0);
    UpdateEffects(0.1);
    EXPECT_TRUE(played(L"ef063") && played(L"ef064"));
    EXPECT_FALSE(played(L"ef037"));
    UpdateEffects(0.15);
    EXPECT_TRUE(played(L"ef044") && played(L"ef037"));
    EXPECT_EQ(count_effects<efEffect::CFire>(), 0);
    UpdateEffects(0.1);
    EXPECT_EQ(count_effects<efEffect::CFireSpear>(), 0);
    EXPECT_EQ(count_effects<efEffect::CFire>(), 1);
    EXPECT_TRUE(played(L"ef704") && played(L"ef703"));
    (void)spear;
}

TEST_F(SpearTalismanTest, OwnedDrawsLeaveTheDeviceAsFound)
{
    auto* spear = new efEffect::CFireSpear(L"spear_n", kAt, kEast, kEast, 3.0f, 0.0f, 0, 0.3, 0.3, 0.3, -1.0);
    UpdateEffects(0.0);
    UpdateEffects(0.2);
    ExpectOwnedDraw(*spear);
    SpawnEffectById(ScaledSpawnRequest(451, kAt, 1.0f, kEast));
    SpawnEffectById(ScaledSpawnRequest(449, kAt, 1.0f, kEast));
    SpawnEffectById(ScaledSpawnRequest(454, kAt, 1.0f, kEast));
    // The talismans are new, so they need their own zero-length first update before the step that
    // moves them.
    UpdateEffects(0.0);
    UpdateEffects(0.1);
    for (auto* talisman : all_effects_of<efEffect::CTalismanEffect>())
        ExpectOwnedDraw(*talisman);
}

TEST_F(SpearTalismanTest, TalismansFaceTheLargerLevelOffset)
{
    // The larger of the two offsets decides the facing and x wins a tie: (3, -3) gives a quarter
    // turn like (8, 0). With no offset at all the result is the same quarter turn.
    const struct {
        float x, z, facing;
    } cases[] = {{8, 0, 1.5707964f}, {-8, 0, -1.5707964f}, {0, 5, 0.0f}, {0, -5, 3.1415927f},
                 {3, -3, 1.5707964f}, {-3, 3, -1.5707964f}, {0, 0, 1.5707964f}};
    for (const auto& c : cases) {
        const float to[3] = {c.x, 0.0f, c.z};
        EXPECT_FLOAT_EQ(TalismanFacing(kAt, to), c.facing) << c.x << " " << c.z;
    }
    SpawnEffectById(ScaledSpawnRequest(451, kAt, 2.0f, kEast));
    const auto talismans = all_effects_of<efEffect::CDovraneGourai>();
    ASSERT_EQ(talismans.size(), 7u);
    for (auto* t : talismans) {
        EXPECT_FLOAT_EQ(t->m_baseAngle, 1.5707964f);
        EXPECT_FLOAT_EQ(t->m_end[1], 12.0f);
    }
    // The seventh talisman ends straight over the target at x = 8; for the other six only height
    // and angle are checked.
    EXPECT_FLOAT_EQ(talismans[6]->m_end[0], 8.0f);
    EXPECT_TRUE(played(L"ef933"));
}

TEST_F(SpearTalismanTest, AStepAcrossTheFlightEndStrikesOnceAndPlacesTheTalismanAtItsEnd)
{
    const float end[3] = {4.0f, 12.0f, 0.0f};
    auto* talisman = new efEffect::CDovraneGourai(kAt, end, 0.5f, 0.3, 1.7, 1.0f);
    UpdateEffects(0.0);
    // One step of 0.5 s passes the flight end at 0.3 s. The position must stop at x = 4 and not
    // run on, and the strike must come once.
    UpdateEffects(0.5);
    EXPECT_FLOAT_EQ(talisman->m_talisman->m_current.position[0], 4.0f);
    EXPECT_EQ(count_effects<CThunderBall>(), 1);
    EXPECT_TRUE(played(L"ef104"));
    EXPECT_EQ(volts().size(), 3u);  // the strike's bolts; sparks come for the step before
    UpdateEffects(0.5);
    EXPECT_EQ(count_effects<CThunderBall>(), 1);
    // The previous step crossed three multiples of 0.15 s: three emissions of three bolts.
    int sparks = 0;
    // Sparks are told from the strike's bolts by their lifetime of 0.4 s. The multiples crossed
    // are 0.15, 0.30 and 0.45 s, so 3 x 3 = 9.
    for (CLightningVolt* v : volts())
        sparks += v->m_lifetime == 0.4;
    EXPECT_EQ(sparks, 9);
}

TEST_F(SpearTalismanTest, AHoldTalismanSpinsBackToItsAngleAndArrivesOnce)
{
    const float end[3] = {4.0f, 3.0f, 0.0f};
    auto* talisman = new efEffect::CDovraneHold(kAt, end, 0.25f, 0.3, 1.5, 1.0f);
    UpdateEffects(0.0);
    UpdateEffects(0.15);
    // Half way through the 0.3 s flight one and a half turns are left: 0.25 + 9.4248 = 9.6748. On
    // arrival the angle is exactly the one given.
    EXPECT_NEAR(talisman->m_talisman->m_current.angle, 0.25f + 3.0f * 3.1415927f, 1e-4f);
    UpdateEffects(0.2);
    EXPECT_FLOAT_EQ(talisman->m_talisman->m_current.angle, 0.25f);
    EXPECT_EQ(count_effects<efEffect::CSmoke>(), 1);
    EXPECT_EQ(count_effects<efEffect::CBatFailItem>(), 1);
    UpdateEffects(0.2);
    EXPECT_EQ(count_effects<efEffect::CSmoke>(), 1);
}

TEST_F(SpearTalismanTest, SixHoldTalismansWithoutScaleMeetAboveTheTarget)
{
    EffectSpawnRequest r = ScaledSpawnRequest(449, kAt, 0.0f, kEast);
    // A target height of 9 shows that it does not set the end height, which stays 3.
    r.target[1] = 9.0f;
    SpawnEffectById(r);
    const auto talismans = all_effects_of<efEffect::CDovraneHold>();
    ASSERT_EQ(talismans.size(), 6u);
    for (auto* t : talismans) {
        EXPECT_FLOAT_EQ(t->m_end[0], 8.0f);
        EXPECT_FLOAT_EQ(t->m_end[1], 3.0f);
        EXPECT_FLOAT_EQ(t->m_end[2], 0.0f);
    }
}

TEST_F(SpearTalismanTest, TheCharmSendsThreePinkTalismansAndTwoTurnsOfHearts)
{
    SpawnEffectById(ScaledSpawnRequest(450, kAt, 2.0f, nullptr));
    const auto talismans = all_effects_of<efEffect::CDovraneSexy>();
    ASSERT_EQ(talismans.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // A negative elapsed time is a delay: the three start at 0, 0.05 and 0.1 s.
        EXPECT_DOUBLE_EQ(talismans[k]->m_elapsed, -0.05 * k);
        EXPECT_EQ(talismans[k]->m_talisman->m_params.color, 0xFFFFA0F0u);
        EXPECT_FLOAT_EQ(talismans[k]->m_end[0], -2.0f);
    }
    int hearts = 0;
    // Colour and a running position tween together pick out the hearts; two turns of 240 make 480.
    for (CBillboard* b : live_billboard_list(5))
        hearts += b->m_params.color == 0xC8C86496u && b->m_tweens[kTweenPosition].active();
    EXPECT_EQ(hearts, 480);
}

} // namespace
