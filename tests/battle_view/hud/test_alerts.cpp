// The alert's pulse, chime and siren, the anacoustic overlay's mute tokens, the sound mute's ducks
// and the fade of handed-over sounds.
#include <map>

#include "hud_test_support.h"

#include "battle_view/hud/alerts.h"
#include "battle_view/hud/cockpit.h"
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/volume_curve.h"

namespace {

using namespace hud_test;

// Drives the cockpit's alert and anacoustic overlay and the shared sound mute with fixed time
// steps, and checks their levels and sounds. Nothing is heard: the fixture replaces the duck
// functions of the volume levels with a map from handle to level, and the HUD's sound player with
// a list of names, so the tests read back what was asked for. The last two tests do without the
// fixture and check the fade of handed-over sounds directly.
std::map<int, double> g_ducks;
int g_next_duck = 0;

class AlertTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        reset_sound_mute();
        g_ducks.clear();
        g_next_duck = 0;
        auto& levels = ::sound::levels();
        levels.addDuck = [](double level, bool, bool) {
            // The counter is raised before use, so handles start at 1 and 0 is never given out.
            g_ducks[++g_next_duck] = level;
            return g_next_duck;
        };
        levels.eraseDuck = [](int handle) { return g_ducks.erase(handle) > 0; };
        levels.setDuckLevel = [](int handle, double level) { g_ducks[handle] = level; };
        hud_sound_player() = [this](const wchar_t* name, std::vector<DSSound*>*) { played.push_back(name); };
    }
    void TearDown() override
    {
        // The view goes while the duck functions and the sound player are still replaced, so
        // whatever its teardown erases or plays ends up in the test's map and list.
        view_.reset();
        hud_sound_player() = nullptr;
        ::sound::ResetLevels();
        reset_sound_mute();
        flush_faded_sounds();
        HudTest::TearDown();
    }
    cockpit_t& cockpit() { return *view_->cockpit; }
    std::vector<std::wstring> played;
};

TEST_F(AlertTest, HiddenSoonAfterShowingItFadesInOutAndGoesWithoutASiren)
{
    cockpit().show_alert(true);
    auto alert = cockpit().alert.lock();
    ASSERT_TRUE(alert);
    steps(3, 0.1);
    EXPECT_EQ(played, (std::vector<std::wstring>{L"ef026"})) << "the chime at 0.1 s";
    // Hiding does not cut the fade-in short: the alert still climbs to full, and only the hold
    // after it is skipped.
    cockpit().show_alert(false);
    steps(5, 0.1); // 0.8 s: full
    EXPECT_EQ(alert->alpha, 1.0);
    step(0.1);
    EXPECT_EQ(alert->phase, override_image_t::fading_out) << "the hold ends at once";
    int fading = 0;
    // The limit of 40 steps keeps an alert that never finishes from hanging the test. A fade of
    // 1.5 s takes 15 steps of 0.1 s, and one step either way allows for rounding in the summed
    // times.
    while (alert->phase == override_image_t::fading_out && fading < 40) {
        step(0.1);
        ++fading;
    }
    EXPECT_NEAR(fading, 15, 1) << "a 1.5 s fade-out";
    EXPECT_EQ(alert->phase, override_image_t::gap);
    EXPECT_EQ(alert->alpha, 0.0);
    EXPECT_TRUE(alert->owned());
    step(0.1);
    EXPECT_FALSE(alert->owned()) << "removed at the advance after its fade-out";
    // Three more seconds go past the siren's delay of 2 s, so a siren still pending would be heard
    // here.
    steps(30, 0.1);
    EXPECT_EQ(played.size(), 1u) << "no siren";
}

TEST_F(AlertTest, ShownAgainWithinTheFadeOutTheSameAlertKeepsPulsing)
{
    cockpit().show_alert(true);
    auto alert = cockpit().alert.lock();
    cockpit().show_alert(false);
    steps(10, 0.1);
    EXPECT_EQ(alert->phase, override_image_t::fading_out);
    cockpit().show_alert(true);
    EXPECT_EQ(cockpit().alert.lock(), alert);
    // Showing the alert again rearms both delays on the same object, so the next 2.5 s hold
    // exactly one chime and one siren.
    EXPECT_EQ(alert->chime, 0.1);
    EXPECT_EQ(alert->siren, 2.0);
    played.clear();
    steps(25, 0.1);
    EXPECT_EQ(played, (std::vector<std::wstring>{L"ef026", L"sc700"}));
    // The siren sounded 2.0 s after the second showing and is due again at 14.0 s. These steps end
    // at 14.5 s, so two are counted.
    steps(120, 0.1);
    EXPECT_EQ(std::count(played.begin(), played.end(), L"sc700"), 2) << "again 12 s later";
    EXPECT_TRUE(alert->owned());
    // A pulse lasts 4.25 s: the overlay comes back in.
    bool rising = false;
    for (int i = 0; i < 50; ++i) {
        step(0.1);
        rising |= alert->phase == override_image_t::fading_in && alert->alpha > 0.0;
    }
    EXPECT_TRUE(rising);
}

TEST_F(AlertTest, AnacousticMutesEffectsAtOnceAndFadesTheMusic)
{
    cockpit().show_anacoustic(true);
    auto mute = current_sound_mute();
    ASSERT_TRUE(mute);
    step(0.25);
    EXPECT_EQ(mute->effects.level, 0.0);
    // Music moves by one full level a second: 1.0 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(mute->music.level, 0.75);
    EXPECT_EQ(g_ducks[mute->effects.handle], 0.0);
    steps(10, 0.1);
    EXPECT_EQ(mute->music.level, 0.0);
    cockpit().show_anacoustic(false);
    step(0.5);
    EXPECT_EQ(mute->effects.level, 1.0);
    EXPECT_DOUBLE_EQ(mute->music.level, 0.5);
    step(0.5);
    EXPECT_FALSE(mute->owned()) << "back at full, the mute removes itself";
    // The mute has left the core, but this reference still keeps the object alive. The ducks are
    // looked at only after it is released.
    mute.reset();
    EXPECT_TRUE(g_ducks.empty()) << "both ducks erased";
}

TEST_F(AlertTest, TwoHoldersKeepTheMuteAndANewTokenResumesTheFadeOut)
{
    auto first = acquire_sound_mute(core());
    auto second = acquire_sound_mute(core());
    EXPECT_EQ(first, second);
    auto mute = current_sound_mute();
    steps(20, 0.1);
    first.reset();
    step(0.1);
    EXPECT_EQ(mute->music.level, 0.0) << "still muted while one holder lives";
    second.reset();
    // The music rises from 0 by 0.1 a step to 0.3. The new token below turns it round from there,
    // so the next step gives 0.2 and not a jump.
    steps(3, 0.1);
    EXPECT_NEAR(mute->music.level, 0.3, 1e-9);
    auto again = acquire_sound_mute(core());
    EXPECT_EQ(current_sound_mute(), mute) << "the registered mute is reused";
    step(0.1);
    EXPECT_NEAR(mute->music.level, 0.2, 1e-9);
    EXPECT_EQ(mute->effects.level, 0.0);
}

TEST(AlertFade, AFullSirenIsSilentAfterTenSteps)
{
    // Each step takes 0.1 of the linear level; the stored attenuation is truncated towards full
    // level, so the last step before silence may leave a whisper.
    int volume = 0, steps = 1;
    // The call reads the old attenuation and writes the new one to the same variable, returning
    // false at silence. Starting at 1 counts that last call too.
    while (faded_attenuation(volume, volume))
        ++steps;
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 11);
    int next = 1;
    EXPECT_FALSE(faded_attenuation(-10000, next));
    ASSERT_TRUE(faded_attenuation(0, next));
    // One step from full level: log10(0.9) * 3320 is about -151.9, which the cast cuts to -151,
    // slightly louder than the exact value.
    EXPECT_EQ(next, int(std::log10(0.9) * 3320.0));
}

TEST(AlertFade, WithoutASoundDeviceHandedOverSoundsGoAtOnce)
{
    ASSERT_EQ(GetDirectSound(), nullptr);
    // Without a device every sound it made is already destroyed: the handles are only dropped
    // (releasing these would delete objects on the stack).
    DSSound gone[2];
    std::vector<DSSound*> sounds{&gone[0], &gone[1]};
    fade_out_sounds(sounds);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(faded_sound_count(), 0u);
    EXPECT_EQ(gone[0].refs, 1);
}

} // namespace
