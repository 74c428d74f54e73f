// Trimming white space and normalising line endings.
#include <gtest/gtest.h>

#include <string>

#include "foundation/transcode/text_trim.h"

TEST(TextTrim, TrimsBothEndsOnly)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* trimmed;
    };
    const Case cases[] = {
        {L"  a b  ", L"a b"},
        {L" \t\r\n ", L""},
        {L"inside  stays", L"inside  stays"},
        {L"\u3000wide space\u3000", L"wide space"},
        {L"x", L"x"},
        {L"\uFEFF\u00A0\u2003x\u2028", L"x"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimWhitespace(c.text, -1), c.trimmed) << c.text;
    EXPECT_EQ(TrimWhitespace(L"  abc  ", 3), L"a");
    EXPECT_EQ(TrimWhitespace(nullptr, -1), L"");
    EXPECT_EQ(TrimWhitespace(L"abc", 0), L"");
}

TEST(TextTrim, EveryLineEndingBecomesCrLf)
{
    EXPECT_EQ(NormalizeLineEndings(L"a\nb\r\nc\rd", -1), L"a\r\nb\r\nc\r\nd");
    EXPECT_EQ(NormalizeLineEndings(L"\r\n\r\n", -1), L"\r\n\r\n");
    EXPECT_EQ(NormalizeLineEndings(L"\n\r", -1), L"\r\n\r\n");
    EXPECT_EQ(NormalizeLineEndings(L"no breaks", -1), L"no breaks");
    EXPECT_EQ(NormalizeLineEndings(nullptr, -1), L"");
    EXPECT_EQ(NormalizeLineEndings(L"x\ny", 0), L"");
}

TEST(TextTrim, LongTextsAreHandled)
{
    std::wstring padded = std::wstring(200000, L' ') + L"core" + std::wstring(200000, L'\t');
    EXPECT_EQ(TrimWhitespace(padded.c_str(), int(padded.size())), L"core");
    std::wstring lines;
    for (int i = 0; i < 50000; ++i) lines += L"line\n";
    std::wstring normal = NormalizeLineEndings(lines.c_str(), int(lines.size()));
    EXPECT_EQ(normal.size(), lines.size() + 50000);
}
