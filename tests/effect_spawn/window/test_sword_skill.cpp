// The rotate attack, the sword skill and Nadrel's pillar of light.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/thunder.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual2/rotate_attack.h"
#include "effect/visual2/sword_skill.h"

#include <cmath>

namespace {

using namespace effect_test;

// Drives the rotate attack, the sword skill and the light pillar through chosen time steps and
// checks what exists after them. Effects made with new register themselves in the shared effect
// slots, where the counting helpers find them and UpdateEffects advances and ends them. The tests
// step by zero before the real time steps, so the sums of the later steps are the effect's age.
// Expected counts depend on those sums.
class SwordSkillTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

// Counts by dynamic type, so an entry that is null or of another class adds nothing.
int volts()
{
    int n = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        n += dynamic_cast<CLightningVolt*>(g_effectSlots.entries[i]) != nullptr;
    return n;
}

TEST_F(SwordSkillTest, TheRotateAttackBurstsEveryTenthUntilShortlyBeforeItsEnd)
{
    auto* attack = new efEffect::CRotateAttack(kAt, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3, 1.0f, 1.0f);
    // The slot is saved while the effect is alive, because after it has ended the pointer may no
    // longer be dereferenced and can only be compared.
    const std::int32_t slot = attack->m_slot;
    EXPECT_GE(count_effects<CEffectModel>(), 2);  // the two spin tubes and the rotating hit's own
    EXPECT_EQ(count_effects<efEffect::CRotateHit>(), 1);
    // The rotating hit lasts 0.3 less than the attack: 1.3 - 0.3 = 1.0. The attack itself ends at
    // that same age, still there at 0.95 and gone at 1.0.
    EXPECT_DOUBLE_EQ(first_effect<efEffect::CRotateHit>()->m_lifetime, 1.0);
    UpdateEffects(0);
    UpdateEffects(0.95);
    EXPECT_TRUE(still_registered(attack, slot));
    UpdateEffects(0.05);
    EXPECT_FALSE(still_registered(attack, slot));
    ResetEffectEngine();
    auto* brief = new efEffect::CRotateAttack(kAt, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 0.3, 1.0f, 1.0f);
    const std::int32_t brief_slot = brief->m_slot;
    // With a duration of 0.3 nothing is left after taking off 0.3, so even a step of zero ends the
    // attack.
    UpdateEffects(0);
    EXPECT_FALSE(still_registered(brief, brief_slot));
}

TEST_F(SwordSkillTest, ASeventhOfASecondStepMakesAllThreeBladesAtOnce)
{
    auto* sword = new efEffect::CSwordSkill(kAt, 0.0f, false, 6.0f, 9.0f);
    EXPECT_TRUE(played(L"ef908"));
    UpdateEffects(0);
    // One long step has to catch up on the blades due within it, not make one per update.
    UpdateEffects(0.35);
    EXPECT_EQ(sword->m_blades, 3);
    EXPECT_EQ(count_effects<CEffectModel>(), 3);
    // More time must not add a fourth blade. The false passed above also means no bolts and no
    // ef153.
    UpdateEffects(0.1);
    EXPECT_EQ(sword->m_blades, 3);
    EXPECT_EQ(volts(), 0);
    EXPECT_FALSE(played(L"ef153"));
}

TEST_F(SwordSkillTest, SparksStartAtATenthAndBoltsComeWithThunder)
{
    auto* sword = new efEffect::CSwordSkill(kAt, 0.0f, true, 6.0f, 9.0f);
    UpdateEffects(0);
    // Stops just short of 0.1 so that the next small step crosses the moment when sparks and bolts
    // begin.
    UpdateEffects(0.09);
    const std::uint32_t before = live_billboards(5);
    UpdateEffects(0.03);  // 0.09 to 0.12: sparks at 0.10 and 0.12, the bolts at 0.1
    // Only the growth since the last count matters, as the sword had already made kind-5 quads by
    // 0.09.
    EXPECT_EQ(live_billboards(5) - before, 2u + 2u);  // a blade's two quads and two sparks
    EXPECT_EQ(volts(), 3);
    EXPECT_TRUE(played(L"ef931"));
    (void)sword;
}

TEST_F(SwordSkillTest, ThePillarStandsFortyHighWithFourBoltsAndNineRings)
{
    auto* pillar = new efEffect::CNadrelSkill7(kAt, true, 0.0, 4.0f);
    const std::int32_t slot = pillar->m_slot;
    // The bolts exist straight after construction, before any update, since the delay passed is
    // 0.0.
    EXPECT_EQ(volts(), 4);
    const auto quads = live_billboard_list(5);
    ASSERT_EQ(quads.size(), 4u);  // the beam and three glows, no charge glow
    EXPECT_FLOAT_EQ(quads[0]->m_params.size[1], 40.0f);
    EXPECT_FLOAT_EQ(quads[0]->m_params.uv[3], 5.0f);
    EXPECT_FALSE(quads[0]->m_zEnable);
    UpdateEffects(0);
    UpdateEffects(0.55);
    // At age 0.55 five rings are out; the next step brings the age to 1.55 and makes up the
    // remaining four at once.
    EXPECT_EQ(pillar->m_rings, 5);
    EXPECT_TRUE(still_registered(pillar, slot));
    UpdateEffects(1.0);  // the ninth ring ends it
    EXPECT_FALSE(still_registered(pillar, slot));
    // The nine ring models outlive the pillar that made them, so they are still counted after it
    // has left its slot.
    EXPECT_EQ(count_effects<CEffectModel>(), 9);
}

TEST_F(SwordSkillTest, ADelayedPillarChargesMeanwhile)
{
    new efEffect::CNadrelSkill7(kAt, false, 1.0, 2.0f);
    const auto quads = live_billboard_list(5);
    // A delay adds a fifth quad, the charge glow, to the four an undelayed pillar has. It is made
    // last, which is why back() finds it.
    ASSERT_EQ(quads.size(), 5u);
    const CBillboard* charge = quads.back();
    EXPECT_DOUBLE_EQ(charge->m_lifetime, 2.0);
    EXPECT_FLOAT_EQ(charge->m_tweens[kTweenAlpha].p1[0], 0.5f);
    EXPECT_FLOAT_EQ(charge->m_tweens[kTweenAlpha].p2[0], 0.75f);
    // The beam waits out the delay with a negative elapsed time.
    EXPECT_DOUBLE_EQ(quads[0]->m_elapsed, -1.0);
    // The four samples fit a straight rise to 1 over the first twentieth, a hold until 0.7 and a
    // straight fall to 0 at the end: (1 - 0.85) / 0.3 = 0.5.
    EXPECT_FLOAT_EQ(EasePlateau(0.05), 1.0f);
    EXPECT_FLOAT_EQ(EasePlateau(0.7), 1.0f);
    EXPECT_FLOAT_EQ(EasePlateau(0.85), 0.5f);
    EXPECT_FLOAT_EQ(EasePlateau(0.025), 0.5f);
}

TEST_F(SwordSkillTest, PillarIdsPlaceTheirPillars)
{
    EffectSpawnRequest r;
    r.id = 467;
    r.scale = 2.0f;
    SpawnEffectById(r);
    EXPECT_EQ(count_effects<efEffect::CNadrelSkill7>(), 8);
    EXPECT_DOUBLE_EQ(first_effect<efEffect::CNadrelSkill7>()->m_elapsed, -1.0);
    // The request object is reused, but the engine is reset so that the next count starts from
    // nothing.
    ResetEffectEngine();
    r.id = 639;
    r.scale = 0.0f;
    SpawnEffectById(r);
    EXPECT_EQ(count_effects<efEffect::CNadrelSkill7>(), 6);
    ResetEffectEngine();
    r.id = 348;
    r.scale = 1.0f;
    // A NaN parameter must become a delay of zero; were it passed on, the elapsed time would be
    // NaN and the comparison below would fail.
    r.param1 = std::nanf("");
    SpawnEffectById(r);
    auto* pillar = first_effect<efEffect::CNadrelSkill7>();
    ASSERT_NE(pillar, nullptr);
    EXPECT_DOUBLE_EQ(pillar->m_elapsed, 0.0);
    EXPECT_FLOAT_EQ(pillar->m_width, 1.75f);
    ResetEffectEngine();
    r.id = 199;
    r.scale = 2.0f;
    SpawnEffectById(r);
    auto* sword = first_effect<efEffect::CSwordSkill>();
    ASSERT_NE(sword, nullptr);
    EXPECT_TRUE(sword->m_thunder);
    EXPECT_FLOAT_EQ(sword->m_height, 5.0f);
}

} // namespace
