/*
 * Checks how gains and settings become volumes from 0 to 10000, and how temporary ducks lower
 * them. The curve comes first, then the settings, then the ducks. Duck state outlives a single
 * call, so the last test resets it at both ends.
 */
#include "app/volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VolumeCurve, GainToVolume)
{
    // The curve is cut at the low end: gain 0.001 still gives 40, 0.0009 is silent. NaN fails
    // every comparison, so it has its own row and must give 0.
    struct Case {
        double gain;
        int volume;
    } cases[] = {{0.5, 9001}, {0.001, 40}, {0.0009, 0}, {0.0, 0}, {-1.0, 0}, {1.0, 10000}, {2.0, 10000},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GainToVolume(c.gain), c.volume) << c.gain;
}

TEST(VolumeCurve, EffectiveVolumesFromSettings)
{
    ChannelVolumeSettings settings;
    settings.master = 100;
    settings.music = 50;
    settings.sound = 50;
    settings.voice = 100;
    settings.back = 10;
    EffectiveVolumes v = ComputeEffectiveVolumes(settings);
    // Half music gives 5000, in proportion, while half sound goes through the curve to 9001.
    EXPECT_EQ(v.music, 5000);
    EXPECT_EQ(v.sound, 9001);
    EXPECT_EQ(v.voice, 10000);
    EXPECT_EQ(v.voice_player, 10000);
    EXPECT_EQ(v.back, GainToVolume(0.1));
    settings.master = 200;  // master is not clamped, the gain is
    EXPECT_EQ(ComputeEffectiveVolumes(settings).music, 10000);
    settings.master_mute = true;
    v = ComputeEffectiveVolumes(settings);
    EXPECT_EQ(v.music + v.sound + v.voice + v.back, 0);
    settings.master_mute = false;
    settings.voice_mute = true;
    EXPECT_EQ(ComputeEffectiveVolumes(settings).voice, 0);
}

TEST(VolumeDucks, FactorsAndHandles)
{
    ResetVolumes();
    EXPECT_EQ(DuckVolume(10000), 10000);
    EXPECT_FALSE(AddVolumeDuck(std::nan(""), true, true));
    std::optional<int> others = AddVolumeDuck(0.3, false, true);
    ASSERT_TRUE(others);
    EXPECT_NE(*others, 0);
    EXPECT_EQ(DuckVolume(10000), GainToVolume(0.3));
    EXPECT_EQ(DuckVolume(0), 0);
    DuckLevels levels = GetDuckLevels();
    EXPECT_FALSE(levels.music);
    EXPECT_TRUE(levels.others);

    EffectiveVolumes volumes;
    volumes.music = 8000;
    SetEffectiveVolumes(volumes);
    std::optional<int> a = AddVolumeDuck(0.5, true, false);
    std::optional<int> b = AddVolumeDuck(0.2, true, false);
    // Music ducks don't multiply: the lowest level counts, so 8000 x 0.2 = 1600, not 800. With
    // that one erased, 0.5 gives 4000.
    EXPECT_EQ(GetDuckedMusicVolume(), 1600);
    EraseVolumeDuck(*b);
    EXPECT_EQ(GetDuckedMusicVolume(), 4000);
    SetVolumeDuckLevel(*a, 7.0);  // clamped to 1: no longer ducking
    EXPECT_EQ(GetDuckedMusicVolume(), 8000);
    EXPECT_FALSE(EraseVolumeDuck(12345));
    ResetVolumes();
    EXPECT_FALSE(GetDuckLevels().others);
}
