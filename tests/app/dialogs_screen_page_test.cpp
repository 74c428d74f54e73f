// The screen page's resolution texts, the highest mode, the stored gamepad choice, and the
// updater's expected signer.
#include "app/dialogs/screen_page.h"
#include "app/online/update_check.h"

#include "foundation/settings/registry_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Mode texts and the highest mode are worked out from lists built in the cases themselves. The pad
// and publisher cases instead go through the settings: they write values into section "main" and
// read them back with the application's own functions. Those values outlive a case, so they are
// deleted before and after it, and the defaults can be tested from a known empty state.
TEST(ScreenPageTexts, WindowAndFullScreenEntries)
{
    const std::vector<DisplayModeEntry> full = {{1280, 720, 60, 22, 0}, {1920, 1080, 60, 22, 0}};
    struct Case {
        DisplayModeEntry entry;
        bool fullscreen, several;
        const wchar_t* text;
    };
    // Shape is judged against 16:9, about 1.78: 1024 x 768 is 1.33 and so taller, 2560 x 1080 is
    // 2.37 and so wider. A window size gets the full-screen note when the list lacks it, as 1024 x
    // 768 does. Adapter 1 shows as "#2", counted from one, when there are several adapters.
    const Case cases[] = {
        {{1280, 720, 60, 22, 0}, false, false, L"1280 x  720"},
        {{1024, 768, 60, 22, 0}, false, false, L"1024 x  768 (Taller Than Standard) (Full Screen Not Available)"},
        {{1920, 1080, 60, 22, 0}, true, false, L"1920 x 1080 60Hz"},
        {{1920, 1080, 75, 22, 1}, true, true, L"#2  1920 x 1080 75Hz"},
        {{2560, 1080, 60, 22, 0}, true, false, L"2560 x 1080 60Hz (Wider Than Standard)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenModeText(c.entry, c.fullscreen, c.several, full), c.text);
}

TEST(ScreenPageTexts, HighestModeAndItsAdapter)
{
    // An empty list also answers 0, so the result alone does not tell that any mode exists.
    EXPECT_EQ(HighestModeAdapter({}), 0u);
    const std::vector<DisplayModeEntry> modes = {
        {1280, 720, 60, 22, 0}, {2560, 1440, 60, 22, 1}, {1920, 1080, 60, 22, 0}, {2560, 1440, 60, 22, 2}};
    // Equal size on two adapters: the lower adapter number wins.
    EXPECT_EQ(HighestModeAdapter(modes), 1u);
    DisplayModeEntry mode{};
    // Only the adapter's own modes compete: 1920 x 1080 wins on adapter 0 although 2560 x 1440
    // exists on adapters 1 and 2.
    ASSERT_TRUE(HighestModeOfAdapter(modes, 0, &mode));
    EXPECT_EQ(mode.width, 1920u);
    EXPECT_FALSE(HighestModeOfAdapter(modes, 5, &mode));
}

class PadSettingsTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const wchar_t* name : {L"PadEnable", L"PadState", L"PadIdentity"})
            RegDeleteSetting(L"main", name);
    }
};

TEST_F(PadSettingsTest, DefaultsAndStoredChoice)
{
    PadSettings s = ReadPadSettings();
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.chosen);
    ASSERT_TRUE(RegWriteDword(L"main", L"PadEnable", 0));
    ASSERT_TRUE(RegWriteDword(L"main", L"PadState", 1));
    s = ReadPadSettings();
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.chosen);
}

TEST_F(PadSettingsTest, AutomaticWritesNothingWhenNeverStored)
{
    // -255 reports that nothing was written: state 0 is the automatic choice, which a missing
    // value already stands for.
    EXPECT_EQ(WritePadState(0), -255);
    EXPECT_FALSE(RegSettingExists(L"main", L"PadState"));
    EXPECT_EQ(WritePadState(1), 1);
    // Once a state is stored, automatic has to overwrite it with 0. The 1 returned here reports
    // the write, not the state.
    EXPECT_EQ(WritePadState(0), 1);
    // Starting from 7 shows that the 0 checked below was really read.
    std::uint32_t value = 7;
    ASSERT_TRUE(RegReadDword(L"main", L"PadState", &value));
    EXPECT_EQ(value, 0u);
}

TEST_F(PadSettingsTest, IdentityByStoredSize)
{
    // With nothing stored, the argument decides the kind.
    EXPECT_EQ(ReadPadIdentity(0).kind, 0);
    EXPECT_EQ(ReadPadIdentity(1).kind, 1);
    // The stored size selects the meaning: a 4-byte number is a port and gives kind 2, the 16
    // bytes of a GUID give kind 3.
    ASSERT_TRUE(RegWriteDword(L"main", L"PadIdentity", 3));
    PadIdentity port = ReadPadIdentity(1);
    EXPECT_EQ(port.kind, 2);
    EXPECT_EQ(port.port, 3u);
    const GUID guid = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    ASSERT_TRUE(RegWriteSetting(L"main", L"PadIdentity", REG_BINARY, &guid, sizeof guid));
    PadIdentity instance = ReadPadIdentity(1);
    EXPECT_EQ(instance.kind, 3);
    EXPECT_EQ(std::memcmp(&instance.guid, &guid, sizeof guid), 0);
    // Any other size names no pad.
    ASSERT_TRUE(RegWriteSetting(L"main", L"PadIdentity", REG_BINARY, &guid, 7));
    // Seven bytes fall back to the argument's kind, as if nothing were stored.
    EXPECT_EQ(ReadPadIdentity(1).kind, 1);
}

TEST(UpdatePublisher, ASettingWithTheMakersNameAsDefault)
{
    RegDeleteSetting(L"main", L"UpdatePublisher");
    EXPECT_EQ(GetUpdatePublisher(), L"QuillaneWorks");
    const wchar_t other[] = L"Another Maker";
    // The size is in bytes and includes the terminating null: 14 characters of 2 bytes make 28.
    ASSERT_TRUE(RegWriteSetting(L"main", L"UpdatePublisher", REG_SZ, other, sizeof other));
    EXPECT_EQ(GetUpdatePublisher(), L"Another Maker");
    ASSERT_TRUE(RegWriteSetting(L"main", L"UpdatePublisher", REG_SZ, L"", sizeof(wchar_t)));
    EXPECT_EQ(GetUpdatePublisher(), L"QuillaneWorks");
    RegDeleteSetting(L"main", L"UpdatePublisher");
}

} // namespace
