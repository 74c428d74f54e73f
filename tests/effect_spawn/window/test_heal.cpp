// Heals, simple heals, enchantment motes, star flashes and gatherings of power.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect/visual/heal.h"
#include "effect/visual/smoke.h"

namespace {

using namespace effect_test;

// Checks heals, enchantment motes, gatherings and shines by stepping the clock and reading the
// sprites of kind 5, the recorded sounds and the slots. The two heal classes register themselves,
// while the enchantment emitter waits for its owner. Step lengths are often binary fractions such
// as 1/64 s, so their sums are exact and an end time can be pinned to one step. Motes without a
// colour share one global palette index, so their result depends on how many were made before.
class HealTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(HealTest, SetAlphaZeroEndsBothHealsAtTheirNextUpdate)
{
    auto* heal = new efEffect::CHeal(kAt, 0xC85050F0u, 3, true, 1.0f, 1.0f);
    auto* simple = new efEffect::CSimpleHeal(kAt, 1.0f, 0x5050F0u, 200, 2, 5);
    // Both slots are read now, because the updates below may end the heals.
    const std::int32_t heal_slot = heal->m_slot, simple_slot = simple->m_slot;
    UpdateEffects(0);
    // Setting 0 only asks for the end and the next update acts on it, so the 40 that follows can
    // still take the request back.
    heal->SetAlpha(0);
    heal->SetAlpha(40);  // any other value clears it again
    simple->SetAlpha(0);
    UpdateEffects(0.01);
    EXPECT_TRUE(still_registered(heal, heal_slot));
    EXPECT_FALSE(still_registered(simple, simple_slot));
    heal->SetAlpha(0);
    UpdateEffects(0.01);
    EXPECT_FALSE(still_registered(heal, heal_slot));
}

TEST_F(HealTest, HelixVariantsEndWhereTheyShould)
{
    struct case_t {
        bool cross;
        int flashes;
        int steps;  // of 1/64 s after the first update
        bool flash_sound;
    };
    // 0.7 s is step 45 (0.703 s); the cross variant's flashes follow every 0.05 s.
    for (const case_t c : {case_t{false, 4, 45, false}, case_t{true, 0, 45, false}, case_t{true, 3, 45 + 10, true}}) {
        // 0.7 x 64 = 44.8, so the helix ends in step 45. Three flashes of 0.05 s add 0.15 x 64 =
        // 9.6, hence ten more steps. Without the cross variant the four flashes asked for add
        // neither time nor sound.
        ResetEffectEngine();
        played_sounds().clear();
        auto* heal = new efEffect::CHeal(kAt, 0xC85050F0u, c.flashes, c.cross, 1.0f, 1.0f);
        const std::int32_t slot = heal->m_slot;
        UpdateEffects(0);
        int steps = 0;
        // The limit of 200 steps keeps a heal that does not end from hanging the test; the count
        // then fails the check below.
        while (still_registered(heal, slot) && steps < 200) {
            UpdateEffects(1.0 / 64);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << c.cross << " " << c.flashes;
        EXPECT_EQ(played(L"ef108"), c.flash_sound);
        EXPECT_TRUE(played(L"ef071"));
    }
}

TEST_F(HealTest, ALongStepEmitsEveryHelixTickAndTheLateOnesSitAtTheTop)
{
    auto* heal = new efEffect::CHeal(kAt, 0xC85050F0u, 0, false, 1.0f, 1.0f);
    const std::int32_t slot = heal->m_slot;
    UpdateEffects(0);
    // One step runs past the end at 0.7 s, so this update has to emit the outstanding ticks and
    // end the heal as well. The sprites live on after it.
    UpdateEffects(0.8);
    EXPECT_FALSE(still_registered(heal, slot));
    const std::vector<CBillboard*> sprites = live_billboard_list(5);
    ASSERT_EQ(sprites.size(), 80u);
    // The last sprite in the list is taken as the latest one, at the top of the helix on the axis.
    EXPECT_NEAR(sprites.back()->m_params.position[0], 0.0f, 1e-5f);
    EXPECT_NEAR(sprites.back()->m_params.position[1], 5.0f, 1e-5f);
}

TEST_F(HealTest, CrossSparklesNeverPassTheColoursAlpha)
{
    new efEffect::CHeal(kAt, 0x805050F0u, 0, true, 1.0f, 1.0f);
    UpdateEffects(0);
    // Twenty frames follow the sparkles through a third of a second, so alphas in the middle of
    // their animation are seen and not only starting values.
    for (int i = 0; i < 20; ++i)
        UpdateEffects(1.0 / 60);
    const std::vector<CBillboard*> sprites = live_billboard_list(5);
    ASSERT_FALSE(sprites.empty());
    // The top byte is the alpha; 0x80 is the one given in the heal's colour.
    for (CBillboard* b : sprites)
        EXPECT_LE(b->m_current.color >> 24, 0x80u);
}

TEST_F(HealTest, SimpleHealFlashesTwiceAndEndsAtFourTenths)
{
    auto* simple = new efEffect::CSimpleHeal(kAt, 1.0f, 0x5050F0u, 200, 2, 5);
    const std::int32_t slot = simple->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.25);
    EXPECT_EQ(simple->m_flashes, 2);
    // 0.25 + 0.125 = 0.375 s is before the end at 0.4 s and the next 1/32 s passes it. All three
    // steps are exact in binary.
    UpdateEffects(0.125);  // 0.375 s
    EXPECT_TRUE(still_registered(simple, slot));
    UpdateEffects(0.03125);  // 0.40625 s
    EXPECT_FALSE(still_registered(simple, slot));
}

TEST_F(HealTest, MotesWithoutColourCycleThroughThePaletteAcrossEmitters)
{
    // Eight motes come from here and the ninth from the emitter below, which has to go on in the
    // palette where these stopped.
    for (int i = 0; i < 8; ++i)
        SpawnBallPrimitives(kAt, 0x64000000u, 2.0f, 2.0f);
    auto* enchant = new efEffect::CEffectEnchant(kAt, 0x64000000u, 2.0f);
    EXPECT_EQ(enchant->m_slot, -1) << "its owner registers it";
    enchant->Register(1);
    UpdateEffects(0);
    UpdateEffects(0.05);
    const std::vector<CBillboard*> motes = live_billboard_list(5);
    ASSERT_EQ(motes.size(), 9u);
    // The given colour has only an alpha, so a palette entry can be merged in. With seven entries,
    // motes 7 and 8 take entries 0 and 1 again, which leaves the index at 2.
    for (std::size_t i = 0; i < motes.size(); ++i)
        EXPECT_EQ(motes[i]->m_params.color, 0x64000000u | g_enchantPalette[i % 7]) << i;
    EXPECT_EQ(g_enchantPaletteIndex, 2);
}

TEST_F(HealTest, GatheringsOutsideTheSixTypesAreWhite)
{
    // 0 and 7 lie just outside the types 1 to 6 and fall back to white; 2 stands for the valid
    // ones.
    for (int type : {0, 7, 2}) {
        ResetEffectEngine();
        SpawnConcentrateRing(kAt, type);
        EXPECT_EQ(count_effects<efEffect::CConcentrate>(), 3);
        const std::uint32_t expected = type == 2 ? 0x646464C8u : 0xC8FFFFFFu;
        const std::vector<CBillboard*> circles = live_billboard_list(5);
        ASSERT_EQ(circles.size(), 6u);
        for (std::size_t i = 0; i < circles.size(); ++i) {
            EXPECT_EQ(circles[i]->m_params.color, expected) << type;
            // Integer division puts the circles in pairs: 0 and 1 start at once, 2 and 3 after
            // 0.06 s, 4 and 5 after 0.12 s.
            EXPECT_DOUBLE_EQ(circles[i]->m_elapsed, -0.06 * double(i / 2));
        }
    }
}

TEST_F(HealTest, CrossShineRingStartsLateAndEndsEarly)
{
    SpawnCrossShine(kAt, 0x96C86432u, 4.0f);
    const std::vector<CBillboard*> pieces = live_billboard_list(5);
    ASSERT_EQ(pieces.size(), 5u);
    // The given alpha 0x96 is 150; this piece takes a third of it, 0x32 or 50, and the white one
    // below takes half, 0x4B or 75.
    EXPECT_EQ(pieces[3]->m_params.color, 0x32C86432u);
    EXPECT_EQ(pieces[4]->m_params.color, 0x4BFFFFFFu);
    EXPECT_DOUBLE_EQ(pieces[4]->m_elapsed, -0.05);
    // A start at 0.05 s and a life of 0.9 s make the ring end at 0.95 s.
    EXPECT_DOUBLE_EQ(pieces[4]->m_lifetime, 0.9);
    EXPECT_TRUE(played(L"ef906"));
    struct case_t {
        double t;
        float value;
    };
    // The samples lie at both ends, on the plateau at 0.15 and 0.4, and half way down the fall at
    // 0.8.
    for (const case_t c : {case_t{0.0, 0.0f}, case_t{0.15, 1.0f}, case_t{0.4, 1.0f}, case_t{0.8, 0.5f},
                           case_t{1.0, 0.0f}})
        EXPECT_NEAR(efEffect::EaseRiseHoldFall(c.t), c.value, 1e-6f) << c.t;
}

} // namespace
