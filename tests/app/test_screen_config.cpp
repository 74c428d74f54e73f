// Screen configuration from the settings, the mode ordering and the window sizes offered.
#include "app/main_window.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/startup.h"
#include "foundation/settings/registry_settings.h"
#include "script_scene/system_flags.h"

#include <gtest/gtest.h>

namespace {

class ScreenSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const wchar_t* name : {L"ScreenWidth", L"ScreenHeight", L"DisplayAdapter", L"RefreshRate", L"Vsync",
                                    L"SoundVolume", L"MasterVolume", L"WndColorHSV", L"WndColor", L"CursorSpeed",
                                    L"MovieSkip"})
            RegDeleteSetting(L"main", name);
        shell::reset_state();
        ResetScreenConfig();
        SetMovieSkipSetting(0);
        ResetSystemFlags();
    }
};

TEST_F(ScreenSettingsTest, DefaultsWithoutStoredValues)
{
    ScreenSettings s = ReadScreenSettings();
    EXPECT_EQ(s.ScreenWidth, 1280u);
    EXPECT_EQ(s.ScreenHeight, 720u);
    EXPECT_EQ(s.Vsync, 1u);
    EXPECT_EQ(s.DevType, 1u);
}

TEST_F(ScreenSettingsTest, StoredSizeAndAdapterBeyondTheMachine)
{
    RegWriteDword(L"main", L"ScreenWidth", 1600);
    RegWriteDword(L"main", L"ScreenHeight", 900);
    RegWriteDword(L"main", L"DisplayAdapter", 5);
    RegWriteDword(L"main", L"RefreshRate", 75);
    ScreenSettings s = ReadScreenSettings();
    ScreenChoice full = ResolveScreenChoice(s, false, 1, 60);
    EXPECT_EQ(full.adapter, 0u);
    EXPECT_EQ(full.refresh, 60u); // reset to 0, then the desktop's
    EXPECT_EQ(full.width, 1600u);
    EXPECT_DOUBLE_EQ(full.aspect, 1600.0 / 900.0);
    ScreenChoice windowed = ResolveScreenChoice(s, true, 2, 59);
    EXPECT_EQ(windowed.adapter, 0u);
    EXPECT_EQ(windowed.refresh, 59u);
}

TEST_F(ScreenSettingsTest, VolumesAndColourFromTheRegistryAreClamped)
{
    RegWriteDword(L"main", L"SoundVolume", 150);
    RegWriteDword(L"main", L"MasterVolume", 150);
    RegWriteDword(L"main", L"CursorSpeed", 0);
    std::int32_t short_hsv[3] = {10, 20, 30};
    RegWriteSetting(L"main", L"WndColorHSV", REG_BINARY, short_hsv, sizeof short_hsv);
    RegWriteDword(L"main", L"WndColor", 0xFF00FF00);
    ReadMainSettings();
    const auto& s = shell::settings();
    EXPECT_EQ(s.SoundVolume, 95u);
    EXPECT_EQ(s.MasterVolume, 150u);
    EXPECT_EQ(s.CursorSpeed, 1u);
    EXPECT_EQ(s.WndColor, 0xFF00FF00u); // the 12-byte HSV value is ignored
    EXPECT_EQ(s.WndColorHSV[0], 120);
    EXPECT_EQ(s.WndColorHSV[1], 255);
    EXPECT_EQ(s.WndColorHSV[2], 255);
}

TEST_F(ScreenSettingsTest, NegativeHueIsWrapped)
{
    std::int32_t hsv[4] = {-120, 255, 255, 255};
    RegWriteSetting(L"main", L"WndColorHSV", REG_BINARY, hsv, sizeof hsv);
    ReadMainSettings();
    EXPECT_EQ(shell::settings().WndColor, 0xFF0000FFu);
}

TEST_F(ScreenSettingsTest, MovieSkipIsSystemFlag10AndOutlivesTheFlagsReset)
{
    ReadMainSettings();
    EXPECT_FALSE(GetSystemFlag(kMovieSkip));
    RegWriteDword(L"main", L"MovieSkip", 1);
    ReadMainSettings();
    EXPECT_EQ(shell::settings().MovieSkip, 1u);
    EXPECT_TRUE(GetSystemFlag(kMovieSkip));
    SetSystemFlag(kMovieSkip, 0);
    EXPECT_FALSE(GetSystemFlag(kMovieSkip)) << "a script may change it for a while";
    ResetSystemFlags();
    EXPECT_TRUE(GetSystemFlag(kMovieSkip)) << "the reset brings back the player's setting";
}

TEST(ScreenModes, OrderingByFitThenSize)
{
    DisplayModeEntry a{1280, 720, 60, 22, 0}, b{1920, 1080, 60, 22, 0}, c{1280, 1024, 60, 22, 0};
    EXPECT_TRUE(DisplayModeLess(a, b));
    EXPECT_FALSE(DisplayModeLess(b, a));
    EXPECT_TRUE(DisplayModeLess(a, c)); // same fit scale, narrower first... equal width: lower first
    DisplayModeEntry d{1280, 720, 75, 22, 0};
    EXPECT_TRUE(DisplayModeLess(a, d));
}

TEST(ScreenModes, SmallDesktopOffers800x600)
{
    std::vector<DisplayModeEntry> list{{800, 600, 60, 22, 0}, {1000, 700, 60, 22, 0}};
    ScreenChoice choice;
    CompleteWindowList(list, 1024, 768, 60, 22, 1280, 720, choice);
    EXPECT_EQ(choice.width, 800u);
    EXPECT_EQ(choice.height, 600u);
    bool has_default = false;
    int count_800 = 0;
    for (const auto& e : list) {
        has_default |= e.width == 1280 && e.height == 720;
        count_800 += e.width == 800 && e.height == 600;
    }
    EXPECT_TRUE(has_default);
    EXPECT_EQ(count_800, 1);
}

TEST(ScreenModes, FullScreenReplacementPick)
{
    std::vector<DisplayModeEntry> list{{1280, 720, 60, 22, 0}, {1360, 768, 60, 22, 0}, {1920, 1080, 60, 22, 0}};
    ScreenChoice choice;
    choice.windowed = false;
    choice.width = 1366;
    choice.height = 768;
    choice.refresh = 60;
    ChooseFullScreenMode(list, 1920, 1080, choice);
    EXPECT_EQ(choice.width, 1920u);
    EXPECT_EQ(choice.height, 1080u);

    ScreenChoice none;
    none.width = 1366;
    ChooseFullScreenMode({}, 1920, 1080, none);
    EXPECT_EQ(none.width, 1920u);
    EXPECT_EQ(none.refresh, 0u);
}

TEST(DefaultClientSize, LargeScreens)
{
    EXPECT_EQ(ChooseDefaultClientSize(1920, 1080, {{1280, 720}}).cx, 1280);
    SIZE s = ChooseDefaultClientSize(3840, 2160, {{2560, 1440}, {1920, 1080}, {3840, 2160}});
    EXPECT_EQ(s.cx, 2560);
    EXPECT_EQ(s.cy, 1440);
}

TEST(WindowPlacement, PulledInsideTheArea)
{
    RECT area{0, 0, 1920, 1040};
    POINT p = ClampWindowPosition(POINT{3000, -50}, SIZE{1296, 759}, area);
    EXPECT_EQ(p.x, 1920 - 1296);
    EXPECT_EQ(p.y, 0);
    POINT big = ClampWindowPosition(POINT{10, 10}, SIZE{4000, 3000}, area);
    EXPECT_EQ(big.x, 0); // the lower bound wins for a window larger than the area
}

} // namespace
