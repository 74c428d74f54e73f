// Formats taken from language data: a translation is used only when its conversions are the
// English text's and the result fits; otherwise the English text shows and one line is logged.
#include "foundation/strings/checked_format.h"
#include "foundation/log/debug_log.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class CheckedFormat : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = marovel::test::scratch_folder(L"checked_format") + L"\\test.log";
        ResetDebugLog(path_.c_str());
        ResetFormatTranslationLog();
    }
    void TearDown() override { ResetDebugLog(); }

    // The log as narrow text (the log is UTF-16; these tests log only ASCII).
    std::string log() const
    {
        std::ifstream in(std::filesystem::path(path_), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(bytes[i]);
        return text;
    }
    int log_lines() const
    {
        const std::string text = log();
        int lines = 0;
        for (std::size_t at = 0; (at = text.find("Translated text refused", at)) != std::string::npos; ++at)
            ++lines;
        return lines;
    }

    std::wstring path_;
};

} // namespace

TEST_F(CheckedFormat, MatchingTranslationsAreUsed)
{
    struct Case {
        const wchar_t* translated;
        const wchar_t* english;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"Vitesse (%s)", L"Speed(%s)", L"Vitesse (Fast)"},
        {L"%ls \u901f\u5ea6", L"Speed(%s)", L"Fast \u901f\u5ea6"},
        {L"100%% %s", L"Speed(%s)", L"100% Fast"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTranslation(c.translated, c.english, {L"Fast"}), c.expected) << c.translated;

    EXPECT_EQ(FormatTranslation(L"%d,%d sec", L"%d.%d Seconds Until Display", {2, 5}), L"2,5 sec");
    EXPECT_EQ(FormatTranslation(L"[%5.1f|%-3d|%03u|%x|%c]", L"%f %d %u %x %c", {2.75, 7, 9u, 255, int(L'Z')}),
              L"[  2.8|7  |009|ff|Z]");
    EXPECT_EQ(FormatTranslation(L"%hs/%S", L"%S-%hs", {"a", "b"}), L"a/b");
    EXPECT_EQ(log_lines(), 0);
}

TEST_F(CheckedFormat, BrokenOrOverlongTranslationsShowTheEnglishTextAndLogOnce)
{
    const std::wstring long_text(600, L'x');
    const wchar_t* refused[] = {
        L"%s%s%s%n",          // reads arguments that are not there and writes through one
        L"%d",                // another kind of argument
        L"(%s) %s",           // one too many
        L"none",              // one too few
        L"%*s",               // width from an argument
        L"%1$s",              // a position
        L"%p",                // a pointer
        L"trailing %",        // a lone percent sign
        L"%99999s",           // a width no window shows
        long_text.c_str(),    // no conversion and longer than the room
    };
    for (const wchar_t* translated : refused) {
        wchar_t buffer[256];
        const std::size_t n = FormatTranslation(buffer, 256, translated, L"Speed(%s)", {L"Fast"});
        EXPECT_EQ(std::wstring(buffer), L"Speed(Fast)") << translated;
        EXPECT_EQ(n, 11u);
        // Asked again (every frame, every redraw): nothing more is logged.
        FormatTranslation(buffer, 256, translated, L"Speed(%s)", {L"Fast"});
    }
    EXPECT_EQ(log_lines(), int(std::size(refused)));

    // A translation that fits its conversions but not the room.
    const std::wstring long_format = long_text + L"%s";
    EXPECT_EQ(FormatTranslation(long_format.c_str(), L"Speed(%s)", {L"Fast"}, 256), L"Speed(Fast)");
    EXPECT_EQ(log_lines(), int(std::size(refused)) + 1);
}

TEST_F(CheckedFormat, TheEnglishTextIsCutToTheRoomAndNeverReadsMissingArguments)
{
    wchar_t small[8];
    EXPECT_EQ(FormatTranslation(small, 8, nullptr, L"Speed(%s)", {L"Fast"}), 7u);
    EXPECT_EQ(std::wstring(small), L"Speed(F");
    // The program's own text and arguments disagree: the text shows as it stands.
    EXPECT_EQ(FormatTranslation(nullptr, L"About %s", {}), L"About %s");
    EXPECT_EQ(FormatTranslation(nullptr, L"Value %s", {static_cast<const wchar_t*>(nullptr)}), L"Value (null)");
}
