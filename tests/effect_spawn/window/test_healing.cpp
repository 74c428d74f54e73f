// Healing spirals and point cures.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect/visual/healing.h"

namespace {

using namespace effect_test;

// Checks the healing spirals and point cures, which register themselves and then build up pieces
// of kind 5 until a burst. The steps are chosen around the moment of that burst, because what
// follows depends on the arguments: the flash size picks the sound, and the number of twinkles
// decides whether the effect lives on. Sounds are read either from the recorded list or as live
// CSoundEffect objects.
class HealingTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(HealingTest, LongStepMakesASpiralPairForEveryTickAtItsOwnTime)
{
    new efEffect::CHealing(kAt, 1.0f, 0xC8643296u, 0, 0.0f, 2.0f, 4.0f);
    UpdateEffects(0);
    // 0.035 x 150 = 5.25, so five whole ticks pass and make a pair each, ten crosses in all.
    UpdateEffects(0.035);  // five ticks of 1/150 s
    ASSERT_EQ(live_billboards(5), 10u);
    // The pairs climb the column: the last pair stands higher than the first.
    const auto& crosses = g_vertexMgrs[5]->m_billboards;
    // Index 8 is the first cross of the fifth pair, compared with the first cross of the first
    // pair.
    EXPECT_LT(crosses[0]->m_params.position[1], crosses[8]->m_params.position[1]);
    EXPECT_DOUBLE_EQ(crosses[0]->m_timeScale, 1.5);
}

TEST_F(HealingTest, WithoutTwinklesItEndsInTheBurstStepBeforeTheFlash)
{
    // The fourth argument, the number of twinkles, is 0. The flash size of 3 then makes no sound,
    // because the spiral is gone before the flash.
    auto* heal = new efEffect::CHealing(kAt, 1.0f, 0xC8643296u, 0, 3.0f, 2.0f, 4.0f);
    const std::int32_t slot = heal->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.47);
    EXPECT_FALSE(still_registered(heal, slot));
    EXPECT_FALSE(played(L"ef112"));
    EXPECT_FALSE(played(L"ef108"));
}

TEST_F(HealingTest, FlashSizeChoosesTheSoundAndTwinklesEndIt)
{
    struct case_t {
        float flash;
        const wchar_t* sound;
    };
    for (const case_t c : {case_t{0.0f, L"ef108"}, case_t{3.0f, L"ef112"}}) {
        ResetEffectEngine();
        played_sounds().clear();
        auto* heal = new efEffect::CHealing(kAt, 1.0f, 0xC8643296u, 3, c.flash, 2.0f, 4.0f);
        const std::int32_t slot = heal->m_slot;
        UpdateEffects(0);
        // Stops just short of the burst, so the burst gets a short step of its own. A single long
        // step would start the twinkle clock further on.
        UpdateEffects(0.46);
        UpdateEffects(0.02);  // the burst; the twinkle clock starts with this step
        EXPECT_TRUE(played(c.sound));
        EXPECT_TRUE(still_registered(heal, slot));
        // Three twinkles take 0.15 s, so 0.2 s is enough to finish them.
        UpdateEffects(0.2);  // three twinkles of 0.05 s are done
        EXPECT_FALSE(still_registered(heal, slot));
    }
}

TEST_F(HealingTest, StrengthZeroEndsItAtItsNextUpdate)
{
    auto* heal = SpawnHealingSpiral(kAt, 2.0f);
    EXPECT_EQ(heal->m_twinkleCount, 6);
    EXPECT_FLOAT_EQ(heal->m_flashSize, 7.2f);
    const std::int32_t slot = heal->m_slot;
    UpdateEffects(0);
    // The spiral is not removed by this call but by the update that follows.
    heal->SetAlpha(0);
    UpdateEffects(1.0 / 60);
    EXPECT_FALSE(still_registered(heal, slot));
}

TEST_F(HealingTest, PointCureBurstsAtFourTenthsWithItsFlags)
{
    struct case_t {
        bool full;
        std::uint32_t pieces;  // balls, crosses, ring
        const wchar_t* sound;
    };
    for (const case_t c : {case_t{false, 33, L"ef228"}, case_t{true, 35, L"ef014"}}) {
        ResetEffectEngine();
        auto* cure = new efEffect::CPointCure(kAt, 0xC86464C8u, c.full, 1.0f, 2.0f);
        const std::int32_t slot = cure->m_slot;
        UpdateEffects(0);
        UpdateEffects(0.1);
        UpdateEffects(0.1);
        UpdateEffects(0.15);  // no whirls from 0.3 s on
        // Counted before the burst, so the burst's own pieces can be found as a difference. That
        // works because the six whirls outlive it.
        const std::uint32_t whirls = live_billboards(5);
        EXPECT_EQ(whirls, 6u);
        UpdateEffects(0.1);
        EXPECT_FALSE(still_registered(cure, slot));
        EXPECT_EQ(live_billboards(5), whirls + c.pieces);
        // The sound is an effect object of its own, so a count of one shows that the burst starts
        // a single sound.
        EXPECT_EQ(count_effects<CSoundEffect>(), 1);
        EXPECT_EQ(first_effect<CSoundEffect>()->name(), std::wstring(c.sound));
    }
}

} // namespace
