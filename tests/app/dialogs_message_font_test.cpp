// The message font choice: what is stored per language, and what loading it makes of the
// current message font.
#include "app/dialogs/message_font.h"

#include "foundation/settings/registry_settings.h"
#include "locale/fonts/font_desc.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// The cases choose a font with StoreMessageFontChoice, reload it with LoadMessageFont and compare
// the current font with the language's default. The stored value and the font in memory both
// outlive a test, so the fixture clears them before and after each case. A font stored under that
// name in section "main" is therefore gone after a run.
class MessageFont : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    void clear()
    {
        RegDeleteSetting(L"main", MessageFontValueName().c_str());
        ResetMessageFont();
    }
    static LOGFONTW language_default() { return GetMessageFontDesc()->logfont; }
    static bool stored(LOGFONTW* out)
    {
        // A successful read is not enough: only a record of exactly one LOGFONTW counts as stored.
        std::uint32_t size = 0;
        return RegReadSetting(L"main", MessageFontValueName().c_str(), out, sizeof *out, &size) &&
               size == sizeof *out;
    }
};

TEST_F(MessageFont, ValueNameCarriesTheLanguageTag)
{
    const std::wstring name = MessageFontValueName();
    EXPECT_EQ(name.rfind(L"MessageFont_", 0), 0u) << name;
    // The prefix has 12 characters, so a longer name proves that something follows it.
    EXPECT_GT(name.size(), 12u);
}

TEST_F(MessageFont, TheDefaultChoiceDeletesTheValue)
{
    // Planting a value first shows that storing the default removes it, and does not merely skip
    // the write.
    ASSERT_TRUE(RegWriteDword(L"main", MessageFontValueName().c_str(), 1));
    StoreMessageFontChoice(language_default());
    EXPECT_FALSE(RegSettingExists(L"main", MessageFontValueName().c_str()));
    LoadMessageFont();
    EXPECT_STREQ(CurrentMessageFont().logfont.lfFaceName, language_default().lfFaceName);
    EXPECT_EQ(CurrentMessageFont().flags, GetMessageFontDesc()->flags);
}

TEST_F(MessageFont, ABoldChoiceIsStoredUprightAtTheGamesHeight)
{
    LOGFONTW chosen = language_default();
    chosen.lfWeight = FW_BOLD;
    chosen.lfItalic = 1;
    chosen.lfUnderline = 1;
    chosen.lfHeight = -40;
    StoreMessageFontChoice(chosen);
    LOGFONTW record{};
    ASSERT_TRUE(stored(&record));
    EXPECT_EQ(record.lfHeight, 22);
    EXPECT_EQ(record.lfItalic, 0);
    EXPECT_EQ(record.lfUnderline, 0);
    EXPECT_EQ(record.lfStrikeOut, 0);
    EXPECT_EQ(record.lfWeight, FW_BOLD);
    LoadMessageFont();
    // The flags follow the loaded choice: 2 for this bold one, 0 for another face at the default
    // weight, and the language's own flags when nothing is stored.
    EXPECT_EQ(CurrentMessageFont().flags, 2u);
    // The script engine sizes the font itself.
    EXPECT_EQ(CurrentMessageFont().logfont.lfHeight, 0);
    EXPECT_EQ(CurrentMessageFont().logfont.lfWeight, FW_BOLD);
}

TEST_F(MessageFont, AnotherFaceAtTheDefaultWeightHasNoPitchFlags)
{
    LOGFONTW chosen = language_default();
    std::wcscpy(chosen.lfFaceName, L"Some Other Face");
    StoreMessageFontChoice(chosen);
    LoadMessageFont();
    EXPECT_STREQ(CurrentMessageFont().logfont.lfFaceName, L"Some Other Face");
    EXPECT_EQ(CurrentMessageFont().flags, 0u);
}

TEST_F(MessageFont, AValueOfTheWrongSizeCountsAsAbsent)
{
    // These 40 bytes fall short of the 92 of a LOGFONTW, so no field may be taken from them.
    const unsigned char damaged[40] = {1, 2, 3};
    ASSERT_TRUE(RegWriteSetting(L"main", MessageFontValueName().c_str(), REG_BINARY, damaged, sizeof damaged));
    LoadMessageFont();
    EXPECT_STREQ(CurrentMessageFont().logfont.lfFaceName, language_default().lfFaceName);
    EXPECT_EQ(CurrentMessageFont().logfont.lfHeight, language_default().lfHeight);
}

TEST_F(MessageFont, LoadingTellsTheScriptEngine)
{
    // The captureless lambda can count only in static storage. Setting it to 0 again keeps a
    // repeated run in the same process from adding to the old count.
    static int told = 0;
    told = 0;
    SetMessageFontListener([] { ++told; });
    LoadMessageFont();
    // The listener would otherwise stay registered and count the loads of later cases.
    SetMessageFontListener(nullptr);
    EXPECT_EQ(told, 1);
}

} // namespace
