// Sounds of effects: name blocks, volumes and delayed sounds, recorded at the audio seam.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/effect_sound.h"

using effect_test::EffectTest;
using effect_test::played_sounds;
using effect_test::probe_effect_t;

namespace {

using EffectSound = EffectTest;

// The block on a name is measured in update time, not in calls: it still holds after 0.03 s and is
// over by 0.06 s. Each name has its own, so sb005 plays while ef060 is blocked.
TEST_F(EffectSound, SameNameInOneMomentPlaysOnceAndAgainAfterTheBlock)
{
    PlayEffectSound(L"ef060", 100, 0.0);
    PlayEffectSound(L"ef060", 100, 0.0);
    PlayEffectSound(L"sb005", 100, 0.0);
    ASSERT_EQ(played_sounds().size(), 2u);
    EXPECT_NE(played_sounds()[0].path.find(L"sound\\ef060"), std::wstring::npos);
    UpdateEffects(0.0);  // steps of 0 do not shorten a block
    PlayEffectSound(L"ef060", 100, 0.0);
    EXPECT_EQ(played_sounds().size(), 2u);
    UpdateEffects(0.03);
    PlayEffectSound(L"ef060", 100, 0.0);
    EXPECT_EQ(played_sounds().size(), 2u);
    UpdateEffects(0.03);
    PlayEffectSound(L"ef060", 100, 0.0);
    EXPECT_EQ(played_sounds().size(), 3u);
}

TEST_F(EffectSound, VolumesCombinePercentEffectVolumeAndLevel)
{
    struct case_t {
        int level, effect_volume, percent;
        // 1 can stand for silence because the volumes expected here run from -10000 to 0.
        int expected;  // DirectSound volume, or 1 for "nothing played"
    };
    // The level is scaled by both percentages, then 10000 is taken off: 10000 * 50% * 80% = 4000,
    // and 4000 - 10000 = -6000.
    const case_t cases[] = {
        {10000, 50, 80, -6000},    // p = 40, v = 4000
        {10000, 100, 0, -10000},   // silent, but still played (and blocked)
        {10000, 0, 100, 1},        // effect volume 0: nothing
        {0, 100, 100, 1},          // level 0: nothing
        {5000, 100, 100, -5000},
        {10000, 100, 300, 0},      // above full is held at full
    };
    for (const case_t& c : cases) {
        // The cases share one name and each leaves it blocked, so without a reset the next case
        // would play nothing.
        ResetEffectEngine();
        played_sounds().clear();
        sound::levels().effectLevel = c.level;
        g_effectVolume = c.effect_volume;
        PlayEffectSound(L"ef001", c.percent, 0.0);
        if (c.expected == 1)
            EXPECT_TRUE(played_sounds().empty()) << c.level << " " << c.effect_volume << " " << c.percent;
        else {
            ASSERT_EQ(played_sounds().size(), 1u);
            EXPECT_EQ(played_sounds()[0].volume, c.expected) << c.level << " " << c.effect_volume << " " << c.percent;
        }
        // False means the name was already blocked, which holds even for the cases that played
        // nothing.
        EXPECT_FALSE(BlockEffectSoundName(L"ef001")) << "the name is blocked either way";
    }
}

TEST_F(EffectSound, DuckingLowersTheLevel)
{
    // The duck function is applied to the level before the volume is worked out: 10000 becomes
    // 5000, and 5000 - 10000 = -5000.
    sound::levels().duck = [](int level) { return level / 2; };
    PlayEffectSound(L"ef002", 100, 0.0);
    ASSERT_EQ(played_sounds().size(), 1u);
    EXPECT_EQ(played_sounds()[0].volume, -5000);
}

TEST_F(EffectSound, DelayedSoundWaitsInTheTableAndTakesTheCallersVolume)
{
    auto* parent = new probe_effect_t(16, kEffectMaskAll, 1);
    parent->m_volume = 50;
    // The request is made inside the parent's first update, so the parent's volume of 50 joins the
    // 80 percent: 40% of 10000 gives -6000.
    parent->on_update = [](probe_effect_t& self, double) {
        if (self.steps.size() == 1)
            PlayEffectSound(L"ef010", 80, 0.2);
        return true;
    };
    UpdateEffects(0.0);
    EXPECT_TRUE(played_sounds().empty());
    // A waiting sound is itself a live effect, counted beside its parent.
    EXPECT_EQ(LiveEffectCount(), 2u);
    UpdateEffects(0.1);
    EXPECT_TRUE(played_sounds().empty());
    // 0.1 + 0.15 = 0.25 s passes the 0.2 s delay.
    UpdateEffects(0.15);
    ASSERT_EQ(played_sounds().size(), 1u);
    EXPECT_EQ(played_sounds()[0].volume, -6000);
    EXPECT_EQ(LiveEffectCount(), 1u) << "the delayed sound ends once it played";
}

TEST_F(EffectSound, DelayedSoundFindingItsNameBlockedEndsSilently)
{
    PlayEffectSound(L"ef020", 100, 0.1);
    UpdateEffects(0.0);
    UpdateEffects(0.08);
    PlayEffectSound(L"ef020", 100, 0.0);  // played 0.02 s before the delay ends
    // The total of 0.12 s ends the delay, but only 0.04 s has gone since the direct play, so the
    // name is still blocked.
    UpdateEffects(0.04);
    EXPECT_EQ(played_sounds().size(), 1u);
    EXPECT_EQ(LiveEffectCount(), 0u);
}

TEST_F(EffectSound, ZeroDelayPlaysAtOnceAndReleaseDropsPendingSounds)
{
    PlayEffectSound(L"ef030", 100, 0.0);
    EXPECT_EQ(played_sounds().size(), 1u);
    PlayEffectSound(L"ef031", 100, 0.5);
    ReleaseAllEffects();
    EXPECT_TRUE(g_effectSoundBlocks.empty());
    // This step outlasts the 0.5 s delay, so a sound that had survived the release would play
    // here.
    UpdateEffects(1.0);
    EXPECT_EQ(played_sounds().size(), 1u);
}

TEST_F(EffectSound, DelayedSoundOfAnActorEffectTakesMaskTwo)
{
    // The flag counts at the moment of the request: it is cleared again before any update, and the
    // waiting sound still carries the actor mask.
    g_effectMask2Spawn = true;
    PlayEffectSound(L"ef040", 100, 0.3);
    g_effectMask2Spawn = false;
    ASSERT_EQ(LiveEffectCount(), 1u);
    EXPECT_EQ(g_effectSlots.entries[0]->m_updateMask, kEffectMaskActor);
    EXPECT_EQ(g_effectSlots.entries[0]->m_group, kEffectUpdateOnlyGroup);
}

} // namespace
