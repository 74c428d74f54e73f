/*
 * The cases check the arithmetic between the stored settings and the values in use: colours, feed
 * speeds, volume levels and clock texts. The settings live in objects shared by the whole process,
 * so cases that change them put the defaults back at the end. ApplyChannelLevels carries volume
 * and mute into the channel levels, and LoadSettingsValues fills the settings from the registry
 * and limits them to their ranges.
 */
#include "app/dialogs/settings_values.h"
#include "app/dialogs/system_info_text.h"
#include "app/shell_globals.h"
#include "app/volume.h"

#include "foundation/settings/registry_settings.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DialogsValues, HsvToArgb)
{
    struct Case {
        WindowColorHsv hsv;
        std::uint32_t argb;
    };
    // Alpha is copied without scaling the colour: blue with alpha 0 stays 0x000000FF. Hue 359 lies
    // one degree short of red, which leaves 255 / 60, cut to 4, in the blue byte.
    const Case cases[] = {
        {{0, 0, 255, 153}, 0x99FFFFFFu},   {{120, 255, 255, 255}, 0xFF00FF00u}, {{359, 255, 255, 128}, 0x80FF0004u},
        {{0, 255, 255, 255}, 0xFFFF0000u}, {{240, 255, 255, 0}, 0x000000FFu},   {{0, 0, 0, 255}, 0xFF000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HsvToArgb(c.hsv), c.argb) << c.hsv.hue << "," << c.hsv.saturation << "," << c.hsv.value;
}

TEST(DialogsValues, AutoFeedPositionFollowsTheStoredUnit)
{
    ResetSettingsValues();
    struct Case {
        std::uint32_t unit;
        int position;
    };
    // An unlisted unit does not go to the nearest entry: 5 gives position 2, the same as 60,
    // although 10 at position 4 is closer.
    for (Case c : {Case{60, 2}, Case{50, 3}, Case{5, 2}, Case{100, 0}, Case{1000, 0}, Case{10, 4}}) {
        GetMessageSettings().auto_unit = c.unit;
        EXPECT_EQ(FindAutoFeedSpeedPosition(), c.position) << c.unit;
    }
    // Positions outside the table still yield an entry: 9 gives unit 10, the one found at position
    // 4.
    EXPECT_EQ(GetAutoFeedSpeed(-3).interval, 2000u);
    EXPECT_EQ(GetAutoFeedSpeed(9).unit, 10u);
    ResetSettingsValues();
}

TEST(DialogsValues, ChannelLevels)
{
    shell::settings() = shell::MainSettings{};
    ResetSettingsValues();
    ChannelSettings& v = GetChannelSettings();
    shell::settings().MasterVolume = 50;
    EXPECT_EQ(ScaleMusicVolume(100.0), 1750);
    // The sound scale is logarithmic: log10(0.475) is about -0.323, which gives roughly 8927 and
    // not half of 10000. The tolerance of 1 leaves room for rounding to a whole number.
    const double expected = 10000.0 + 3320.0 * std::log10(0.475);
    EXPECT_NEAR(ScaleSoundVolume(100.0), expected, 1.0);
    ApplyChannelLevels();
    // The sound layer reads the same levels.
    EXPECT_EQ(GetEffectiveVolumes().music, 1750);
    EXPECT_EQ(GetEffectiveVolumes().sound, v.sound_effect_level);
    v.master_mute = 1;
    // This call turns the mute flag into zero levels, which GetEffectiveVolumes then reports as
    // well.
    ApplyChannelLevels();
    EXPECT_EQ(v.music_level, 0);
    EXPECT_EQ(v.sound_effect_level, 0);
    EXPECT_EQ(v.voice_level, 0);
    EXPECT_EQ(v.back_voice_level, 0);
    EXPECT_EQ(GetEffectiveVolumes().voice, 0);
    v.master_mute = 0;
    shell::settings().MasterVolume = 100;
    EXPECT_EQ(ScaleVoiceVolume(100.0), 10000);
    EXPECT_EQ(ScaleVoiceVolume(1000.0), 10000);  // a gain above full is clamped
    shell::settings() = shell::MainSettings{};
    ResetSettingsValues();
}

TEST(DialogsValues, WindowColourIsTheShellsSetting)
{
    shell::settings() = shell::MainSettings{};
    EXPECT_EQ(GetWindowColor(), WindowColorHsv{});
    // One call has to fill both forms, the packed ARGB value and the HSV parts, so that they
    // describe the same colour.
    SetWindowColor({120, 255, 255, 255});
    EXPECT_EQ(shell::settings().WndColor, 0xFF00FF00u);
    EXPECT_EQ(shell::settings().WndColorHSV[0], 120);
    shell::settings() = shell::MainSettings{};
}

TEST(DialogsValues, LoadKeepsDefaultsAndClampsStoredValues)
{
    const wchar_t* const names[] = {L"MsgAutoUnit", L"TextSpeed", L"BtlSortMode", L"MasterMute"};
    for (const wchar_t* name : names)
        RegDeleteSetting(L"main", name);
    LoadSettingsValues();
    EXPECT_EQ(GetMessageSettings().auto_unit, 60u);
    EXPECT_EQ(GetChannelSettings().master_mute, 0);
    // 35 is kept as stored, while the text speed of 40 is limited to 12 and the sort mode of 9 to
    // 3.
    ASSERT_TRUE(RegWriteDword(L"main", L"MsgAutoUnit", 35));
    ASSERT_TRUE(RegWriteDword(L"main", L"TextSpeed", 40));
    ASSERT_TRUE(RegWriteDword(L"main", L"BtlSortMode", 9));
    ASSERT_TRUE(RegWriteDword(L"main", L"MasterMute", 1));
    LoadSettingsValues();
    EXPECT_EQ(GetMessageSettings().auto_unit, 35u);
    EXPECT_EQ(GetMessageSettings().text_speed, 12);
    EXPECT_EQ(GetOtherSettings().battle_sort_mode, 3);
    // The zero level comes from the stored MasterMute, so loading must also apply the levels and
    // not just read the values.
    EXPECT_EQ(GetChannelSettings().music_level, 0);
    for (const wchar_t* name : names)
        RegDeleteSetting(L"main", name);
    ResetSettingsValues();
}

TEST(DialogsValues, ClockSpeedText)
{
    // The argument counts hundredths of a megahertz. Digits are cut, not rounded: 299900 is 2.999
    // GHz and shows as 2.99.
    EXPECT_EQ(FormatClockSpeed(299900), L"2.99GHz");
    EXPECT_EQ(FormatClockSpeed(80000), L"800.00MHz");
    EXPECT_EQ(FormatClockSpeed(99999), L"999.99MHz");
    EXPECT_EQ(FormatClockSpeed(0), L"0.00MHz");
}

} // namespace
