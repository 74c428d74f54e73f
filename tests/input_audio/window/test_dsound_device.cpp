#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/volume_curve.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/input_audio/window/sound_sink.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cmath>
#include <optional>

using namespace marovel::test;

namespace {

class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.emplace();
        ASSERT_EQ(device->started, S_OK);
        ASSERT_NE(GetDirectSound(), nullptr);
        folder = scratch_folder(L"dsound_device");
    }
    void TearDown() override
    {
        device.reset();
    }
    std::wstring wave(const wchar_t* name, double seconds, double amplitude = 12000.0)
    {
        std::wstring path = folder + L"\\" + name;
        EXPECT_TRUE(write_file(path, make_wave(2, 44100, 16, sine_samples(seconds, amplitude))));
        return path;
    }
    std::optional<sound_device_t> device;
    std::wstring folder;
};

} // namespace

TEST_F(DirectSoundTest, PlayedSoundReachesTheOutputAndCleansItselfUp)
{
    std::wstring path = wave(L"beep.wav", 0.4);
    uint64_t before = sound_sink_size();
    ASSERT_EQ(PlaySoundFile(path.c_str(), 0, 0, 1.0f), S_OK);
    EXPECT_EQ(GetDirectSound()->sounds.size(), 1u);
    EXPECT_TRUE(pump_until([] { return GetDirectSound()->sounds.empty(); }))
        << "the play timer deletes a stopped sound";
    EXPECT_TRUE(pump_until([&] { return sound_sink_peak(before) > 3000; })) << "the sine must be heard, not silence";
}

TEST_F(DirectSoundTest, SilentSoundWritesOnlySilence)
{
    std::wstring path = wave(L"quiet.wav", 0.3, 0.0);
    uint64_t before = sound_sink_size();
    ASSERT_EQ(PlaySoundFile(path.c_str(), 0, 0, 1.0f), S_OK);
    // Played out (the sound deleted itself) and its length written to the sink.
    EXPECT_TRUE(pump_until([&] { return GetDirectSound()->sounds.empty() && sound_sink_size() > before; }));
    EXPECT_LT(sound_sink_peak(before), 200);
}

TEST_F(DirectSoundTest, PositionLengthAndIndexes)
{
    std::wstring path = wave(L"len.wav", 0.5);
    DSSound* a = nullptr;
    DSSound* b = nullptr;
    ASSERT_EQ(DirectSound::CreateWaveBuffer(path.c_str(), &a, DSBCAPS_CTRLVOLUME, 0, 1.0f), S_OK);
    ASSERT_EQ(DirectSound::CreateWaveBuffer(path.c_str(), &b, DSBCAPS_CTRLVOLUME, 0, 1.0f), S_OK);
    EXPECT_NE(a->index, b->index);
    double length = 0, left = 0;
    EXPECT_EQ(a->GetLength(&length), S_OK);
    EXPECT_NEAR(length, 0.5, 0.001);
    EXPECT_EQ(a->GetCurrentPosition(&left), S_OK);
    EXPECT_NEAR(left, 0.5, 0.001) << "a stopped sound has its whole length to play";
    ASSERT_EQ(a->Play(true), S_OK);
    EXPECT_EQ(a->GetCurrentPosition(&left), S_OK);
    EXPECT_TRUE(std::isinf(left));
    a->Stop();
    EXPECT_EQ(a->SetName(L"voice1"), S_OK);
    EXPECT_EQ(FindSoundByName(L"voice1"), a);
    EXPECT_EQ(FindSoundByName(L"Voice1"), nullptr);
    a->Release();
    EXPECT_EQ(FindSoundByName(L"voice1"), nullptr);
    b->AddRef();
    b->Release();
    EXPECT_TRUE(IsSoundAlive(b, false));
    b->Release();
    EXPECT_FALSE(IsSoundAlive(b, false));
}

TEST_F(DirectSoundTest, FadeReachesItsTarget)
{
    std::wstring path = wave(L"fade.wav", 1.0);
    DSSound* s = nullptr;
    ASSERT_EQ(DirectSound::CreateWaveBuffer(path.c_str(), &s, DSBCAPS_CTRLVOLUME, 0, 1.0f), S_OK);
    s->FadeTo(-3000, 300);
    // Window timers tick no faster than about every 10 ms: allow the 100 ticks their time.
    EXPECT_TRUE(pump_until([&] { return s->volume == -3000; }));
    EXPECT_EQ(s->volume, -3000);
    s->Release();
}

TEST_F(DirectSoundTest, MissingFileAndFinalizeDeleteEverything)
{
    DSSound* s = nullptr;
    EXPECT_EQ(DirectSound::CreateWaveBuffer((folder + L"\\none.wav").c_str(), &s, 0, 0, 1.0f), E_FAIL);
    EXPECT_EQ(s, nullptr);
    std::wstring path = wave(L"keep.wav", 0.2);
    ASSERT_EQ(DirectSound::CreateWaveBuffer(path.c_str(), &s, 0, 0, 1.0f), S_OK);
    DirectSound::Finalize();
    EXPECT_EQ(GetDirectSound(), nullptr);
    EXPECT_EQ(PlaySoundFile(path.c_str(), 0, 0, 1.0f), E_FAIL);
}

TEST(VolumeCurve, ConvertsBothWays)
{
    EXPECT_EQ(linear_to_ds_volume(0.0), -10000);
    EXPECT_EQ(linear_to_ds_volume(1.5), 0);
    EXPECT_EQ(linear_to_ds_volume(0.5), -999);
    EXPECT_EQ(linear_to_ds_volume(1e-9), -10000);
    EXPECT_DOUBLE_EQ(ds_volume_to_linear(-10000), 0.0);
    EXPECT_DOUBLE_EQ(ds_volume_to_linear(5), 1.0);
    EXPECT_NEAR(ds_volume_to_linear(-999), 0.5, 0.001);
    EXPECT_EQ(scale_ds_volume(0, 0.5), -999);
}
