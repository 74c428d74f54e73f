// The window disguise silences the game: while it is up the music is paused and inaudible and
// every sound is capped at silence; when it ends, all of it comes back as it was.
#include "app/disguise.h"
#include "app/shell_globals.h"
#include "input_audio/music/music_stream.h"
#include "input_audio/sound/dsound_device.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/input_audio/window/sound_sink.h"
#include "tests/support/message_pump.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace marovel::test;

namespace {

class DisguiseSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = make_hidden_window();
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(DirectSound::Initialize(window_), S_OK);
        ASSERT_NE(music::CreateMusicWindow(window_), nullptr);
        auto& s = shell::settings();
        s.WindowDisguiseType = 1; // the black screen: no window of its own to answer
        s.FullScreenDisguiseType = 1;
    }
    void TearDown() override
    {
        EndDisguise();
        music::StopBgm();
        music::DestroyMusicWindow();
        DirectSound::Finalize();
        shell::settings() = shell::MainSettings{};
        if (window_)
            DestroyWindow(window_);
    }
    HWND window_ = nullptr;
};

TEST_F(DisguiseSound, MusicPausesAndSoundsFallSilentUntilTheDisguiseEnds)
{
    const std::wstring track = scratch_folder(L"disguise_sound") + L"\\bgm01a.wav";
    ASSERT_TRUE(write_file(track, make_wave(2, 44100, 16, sine_samples(2.0, 9000.0, 330.0))));
    SetMasterVolume(-300);
    music::PlayBgm(1, track.c_str());
    ASSERT_TRUE(marovel::test::pump_until([] { return music::IsMusicRunning(); }));
    const auto playing = [] { return SendMessageW(music::GetMusicWindow(), music::kPlayTime, 0, 0) > 0; };
    ASSERT_TRUE(marovel::test::pump_until(playing));

    ASSERT_TRUE(ToggleDisguise());
    ASSERT_TRUE(IsDisguiseActive());
    EXPECT_TRUE(music::IsMusicPaused());
    EXPECT_EQ(SendMessageW(music::GetMusicWindow(), music::kPlayTime, 0, 0), 0);
    EXPECT_EQ(music::GetMusicLevelCeiling(), 0);
    EXPECT_EQ(GetMasterVolume(), -10000);

    EndDisguise();
    EXPECT_FALSE(music::IsMusicPaused());
    EXPECT_EQ(music::GetMusicLevelCeiling(), 10000);
    EXPECT_EQ(GetMasterVolume(), -300);
    EXPECT_TRUE(marovel::test::pump_until(playing));
    SetMasterVolume(0);
}

// Hidden in the notification area from full screen, the game has nothing to return to that a
// question could show over: leaving and exiting happen without one.
TEST(DisguiseQuestions, ATrayDisguiseFromFullScreenAsksNothing)
{
    TDISGUISE_HIDE hide(true);
    EXPECT_FALSE(hide.AsksQuestions());
    EXPECT_EQ(hide.ConfirmReturn(nullptr, nullptr, 0, false), 0);
    EXPECT_EQ(hide.ConfirmExit(nullptr, nullptr, 0, false), 0);
}

} // namespace
