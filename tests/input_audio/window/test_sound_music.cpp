/*
 * Plays generated sine waves through the sound and music code, then checks the device's list of
 * live sounds and the samples that reach the sound sink. The fixture makes a hidden window, starts
 * DirectSound on it and points sound lookups at a scratch folder, so a test first writes the wave
 * files it plays. Playback moves on while pump_until runs, so the tests wait there for a condition
 * instead of a fixed delay. Music tests create the music window themselves, once the fixture has
 * the device ready.
 */
#include "data/file_loading.h"
#include "input_audio/music/music_stream.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/sound_play.h"
#include "input_audio/sound/volume_curve.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/input_audio/window/sound_sink.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

using namespace marovel::test;

namespace {

// Set by SetUp and read by scratch_sound_path, which is installed as a plain function and so
// cannot reach the fixture's members.
std::wstring g_folder;

// Kind 2 gets the v_ prefix and other kinds s_: kind 2 with "line1" gives v_line1.wav in the
// scratch folder.
std::wstring scratch_sound_path(int32_t kind, const wchar_t* name)
{
    return g_folder + (kind == 2 ? L"\\v_" : L"\\s_") + name + L".wav";
}

class SoundAndMusic : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = make_hidden_window();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(DirectSound::Initialize(window), S_OK);
        g_folder = scratch_folder(L"sound_music");
        tovel::sound::set_sound_path_builder(scratch_sound_path);
        // Tests reuse names, as se001 is written with two different lengths, so no sound cached
        // earlier may answer for a new file.
        tovel::sound::ResetSoundCache();
        ::sound::ResetLevels();
    }
    // The music window goes first, while the device still exists, and the window given to
    // DirectSound goes last.
    void TearDown() override
    {
        music::DestroyMusicWindow();
        tovel::sound::set_sound_path_builder(nullptr);
        tovel::sound::ResetSoundCache();
        DirectSound::Finalize();
        DestroyWindow(window);
    }
    std::wstring write(const std::wstring& name, double seconds, double amplitude = 12000.0, double frequency = 440.0)
    {
        std::wstring path = g_folder + L"\\" + name;
        EXPECT_TRUE(write_file(path, make_wave(2, 44100, 16, sine_samples(seconds, amplitude, frequency))));
        return path;
    }
    HWND window = nullptr;
};

} // namespace

TEST_F(SoundAndMusic, EffectAndVoicePlayAndAreHeard)
{
    write(L"s_se001.wav", 0.3);
    write(L"v_line1.wav", 0.3);
    // Marks the sink's size before playing; the peak check starts from this mark, so earlier sound
    // cannot satisfy it.
    uint64_t before = sound_sink_size();
    ASSERT_TRUE(tovel::sound::play(L"se001", 1.0f, 0.0f));
    ASSERT_TRUE(tovel::sound::play_named(2, L"line1", 0, 1.0f, -0.5f));
    EXPECT_EQ(GetDirectSound()->sounds.size(), 2u);
    EXPECT_TRUE(pump_until([] { return GetDirectSound()->sounds.empty(); })) << "played sounds release themselves";
    // A quarter of the written amplitude of 12000, which leaves room for level and pan to lower
    // it.
    EXPECT_TRUE(pump_until([&] { return sound_sink_peak(before) > 3000; }));
}

TEST_F(SoundAndMusic, LoudGainPlaysTwoSoundsIntoAList)
{
    write(L"s_se002.wav", 0.2);
    std::vector<DSSound*> list;
    ASSERT_TRUE(tovel::sound::play(L"se002", 1.5f, 0.0f, &list));
    EXPECT_EQ(list.size(), 2u);
    // The caller holds the listed sounds: releasing them empties the device's list at once,
    // without pumping messages.
    for (DSSound* s : list)
        s->Release();
    EXPECT_TRUE(GetDirectSound()->sounds.empty());
}

TEST_F(SoundAndMusic, StreamedMusicPlaysLoopsAndStops)
{
    ASSERT_NE(music::CreateMusicWindow(window), nullptr);
    // Longer than the ring, so the reader has to stream it.
    std::wstring track = write(L"bgm01a.wav", 2.0, 10000.0, 330.0);
    uint64_t before = sound_sink_size();
    music::PlayBgm(1, track.c_str());
    ASSERT_TRUE(pump_until([] { return music::IsMusicRunning(); }));
    EXPECT_EQ(music::GetMusicName(), track);
    // Past the end of the ring: the reader has streamed and the track has looped.
    EXPECT_TRUE(pump_until([] { return SendMessageW(music::GetMusicWindow(), music::kPlayTime, 0, 0) > 2500; }));
    music::PauseBgm(1);
    // While paused the window reports a play time of 0, although it was above 2500 just before.
    EXPECT_EQ(SendMessageW(music::GetMusicWindow(), music::kPlayTime, 0, 0), 0);
    music::PauseBgm(0);
    music::PlayBgm(1, track.c_str()); // the same track again changes nothing
    EXPECT_TRUE(music::IsMusicRunning());
    music::StopBgm();
    EXPECT_FALSE(music::IsMusicRunning());
    EXPECT_TRUE(GetDirectSound()->sounds.empty()) << "the reader released its buffer";
    EXPECT_GT(sound_sink_peak(before), 2500);
}

TEST_F(SoundAndMusic, IntroHandsOverToItsLoop)
{
    ASSERT_NE(music::CreateMusicWindow(window), nullptr);
    std::wstring intro = write(L"bgm02a.wav", 0.3);
    std::wstring loop = write(L"bgm02b.wav", 0.3);
    // Only the intro is passed; the name reported below shows that bgm02a.wav leads to bgm02b.wav.
    music::PlayBgm(2, intro.c_str());
    ASSERT_TRUE(pump_until([] { return music::IsMusicRunning(); }));
    EXPECT_EQ(music::GetMusicName(), loop) << "an intro is known by its loop's name";
    music::FadeBgm(200, 0);
    EXPECT_TRUE(pump_until([] { return music::GetMusicLevel() == 0; }));
    music::StopBgm();
    EXPECT_FALSE(music::IsMusicRunning());
}

TEST_F(SoundAndMusic, PlayMessagesFromElsewhereAreIgnored)
{
    ASSERT_NE(music::CreateMusicWindow(window), nullptr);
    std::wstring track = write(L"bgm03a.wav", 0.3);
    // What another process could send: a pointer that means nothing to the window, a made-up
    // request id, and a mode out of range.
    HWND music_window = music::GetMusicWindow();
    // SendMessageW returns only after the window has handled the message, so all three are
    // answered before IsMusicRunning is read.
    EXPECT_EQ(SendMessageW(music_window, music::kPlay, 1, reinterpret_cast<LPARAM>(track.c_str())), 0);
    EXPECT_EQ(SendMessageW(music_window, music::kPlay, 1, 1), 0);
    EXPECT_EQ(SendMessageW(music_window, music::kPlay, 0x7FFF, 0), 0);
    EXPECT_FALSE(music::IsMusicRunning());
    // The program's own request still plays.
    music::PlayBgm(1, track.c_str());
    EXPECT_TRUE(pump_until([] { return music::IsMusicRunning(); }));
    music::StopBgm();
}

TEST_F(SoundAndMusic, MusicWindowNeedsADevice)
{
    DirectSound::Finalize();
    EXPECT_EQ(music::CreateMusicWindow(window), nullptr);
    music::StopBgm(); // harmless without a window
}

// Voices of the demo "btVoice" table (built by fldtool): a single entry, and the lighter group of
// two candidates, whose '*' name comes from the sound folder.
TEST_F(SoundAndMusic, TableVoicesAreHeard)
{
    tovel::data::set_data_folder(build_path(L"demo/data"));
    tovel::sound::voice_table().reset();
    tovel::sound::ResetVoiceState();
    write(L"v_ev001_001.wav", 0.3);
    write(L"s_se001.wav", 0.2);
    const uint64_t before = sound_sink_size();
    tovel::sound::voice_t single = tovel::sound::play_voice({{1, 0, 1}}, 1.0f, 0.0f);
    tovel::sound::voice_t lighter = tovel::sound::play_voice({{1, 0, 1}, {1, 0, 2}}, 1.0f, 0.0f);
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // later tests would still see the demo data.
    tovel::data::reset_data_folder();
    tovel::sound::voice_table().reset();
    tovel::sound::ResetVoiceState();

    ASSERT_TRUE(single.buffer);
    EXPECT_EQ(*single.buffer->name, L"ev001_001");
    EXPECT_EQ(single.buffer->kind, 2);
    ASSERT_TRUE(lighter.buffer);
    EXPECT_EQ(lighter.group, 2);
    // Kind 1 takes the s_ prefix, so this name is found as s_se001.wav.
    EXPECT_EQ(*lighter.buffer->name, L"se001");
    EXPECT_EQ(lighter.buffer->kind, 1);
    EXPECT_TRUE(pump_until([] { return GetDirectSound()->sounds.empty(); })) << "the voices released themselves";
    EXPECT_TRUE(pump_until([&] { return sound_sink_peak(before) > 3000; }));
}
