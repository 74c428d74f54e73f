// String casts: the six conversion pairs, their limits, null results and the per-thread code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/strings/shared_string_writer.h"
#include "foundation/strings/string_cast.h"

using tovel::basic_string_t;
using tovel::string_cast_t;
using WideFromNarrow = string_cast_t<wchar_t, char>;
using WideFromUtf8 = string_cast_t<wchar_t, char8_t>;
using Utf8FromWide = string_cast_t<char8_t, wchar_t>;

namespace {

// "héllo ☃ 😀" in the three forms.
const char8_t kUtf8[] = u8"h\u00e9llo \u2603 \U0001F600";
const wchar_t kWide[] = L"h\u00e9llo \u2603 \U0001F600";

std::string thrown_text(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::length_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(StringCast, Utf8AndWideConvertBothWays)
{
    basic_string_t<char8_t> utf8(kUtf8);
    basic_string_t<wchar_t> wide = string_cast_t<wchar_t, char8_t>::cast(utf8);
    EXPECT_EQ(wide.view(), std::wstring_view(kWide));
    EXPECT_EQ(wide.c_str()[wide.length()], L'\0');

    basic_string_t<char8_t> back = to_u8string(kWide);
    EXPECT_TRUE(back.equals(utf8));
    EXPECT_EQ(utf8_to_wstring(reinterpret_cast<const char*>(kUtf8), int(sizeof kUtf8 - 1)), kWide);
}

TEST(StringCast, NarrowFormsUseTheThreadCodePage)
{
    basic_string_t<char> narrow("plain ascii");
    EXPECT_EQ(WideFromNarrow::cast(narrow).view(), L"plain ascii");
    EXPECT_STREQ(to_basic_string(basic_string_t<char8_t>("plain ascii")).c_str(), "plain ascii");
    EXPECT_EQ(narrow_to_wstring("abc", 3), L"abc");
    EXPECT_EQ(narrow_to_utf8_string("abc", 2), "ab");
    EXPECT_EQ(wide_to_narrow_string(L"abc", 3), "abc");

    // A character of the thread code page goes through UTF-8 and back unchanged.
    wchar_t e_acute = L'\u00e9';
    char narrow_e[8] = {};
    int n = WideCharToMultiByte(CP_THREAD_ACP, 0, &e_acute, 1, narrow_e, 8, nullptr, nullptr);
    ASSERT_GT(n, 0);
    std::string utf8 = narrow_to_utf8_string(narrow_e, n);
    basic_string_t<char> round = to_basic_string(make_shared_u8string(utf8.c_str(), int(utf8.size())));
    EXPECT_EQ(std::string(round.c_str()), std::string(narrow_e, size_t(n)));
}

TEST(StringCast, EmptyAndNullSourcesGiveTheNullHandle)
{
    EXPECT_EQ(WideFromUtf8::cast(basic_string_t<char8_t>()).block(), nullptr);
    EXPECT_EQ(WideFromNarrow::cast(nullptr, 0).block(), nullptr);
    EXPECT_EQ(Utf8FromWide::cast(L"abc", 0).block(), nullptr);
    EXPECT_EQ(to_u8string(L"").block(), nullptr);
    EXPECT_EQ(narrow_to_wstring(nullptr, 0), L"");
}

TEST(StringCast, WorkMeasuresWithoutABuffer)
{
    EXPECT_EQ(Utf8FromWide::work(L"\u2603", 1, nullptr, 0), 3);
    char8_t small[3];
    // Three bytes do not fit three units plus the terminator: nothing, terminated.
    EXPECT_EQ(Utf8FromWide::work(L"\u2603", 1, small, 3), 0);
    EXPECT_EQ(small[0], u8'\0');
}

TEST(StringCast, NegativeLengthsAndSizesThrowThePairsText)
{
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[] { string_cast_t<wchar_t, char>::cast("x", -1); },
         "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<char, wchar_t>::to_std(L"x", -2); },
         "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<wchar_t, char8_t>::cast(u8"x", -1); },
         "string_cast_t<wchar_t,char8_t>::work_t<R> length limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<char8_t, wchar_t>::work(L"x", -1, nullptr, 0); },
         "string_cast_t<char8_t,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<char8_t, char>::cast("x", -1); },
         "string_cast_t<char8_t,char>::work_t<R> length limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<char, char8_t>::cast(u8"x", -1); },
         "string_cast_t<char,char8_t>::work_t<R> length limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<wchar_t, char>::work("x", 1, nullptr, -1); },
         "string_cast_t<wchar_t,char>::work_t<R> size limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<char, wchar_t>::work(L"x", 1, nullptr, -1); },
         "string_cast_t<char,wchar_t>::work_t<R> size limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<wchar_t, char8_t>::work(u8"x", 1, nullptr, -1); },
         "string_cast_t<wchar_t,char8_t>::work_t<R> size limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<char8_t, wchar_t>::work(L"x", 1, nullptr, -1); },
         "string_cast_t<char8_t,wchar_t>::work_t<R> size limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<char8_t, char>::work("x", 1, nullptr, -1); },
         "string_cast_t<char8_t,char>::work_t<R> size limit is std::numeric_limits<int>::max()."},
        {[] { string_cast_t<char, char8_t>::work(u8"x", 1, nullptr, -1); },
         "string_cast_t<char,char8_t>::work_t<R> size limit is std::numeric_limits<int>::max()."},
    };
    for (const Case& c : cases) EXPECT_EQ(thrown_text(c.call), c.text);
}

TEST(StringCast, InvalidUtf8BecomesReplacementCharacters)
{
    const char bad[] = "a\xff" "b\xc3";
    std::wstring wide = utf8_to_wstring(bad, 4);
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(wide[1], L'\uFFFD');
    EXPECT_EQ(wide[2], L'b');
    EXPECT_EQ(wide[3], L'\uFFFD');
}

TEST(StringCast, ThreadCodePageIsResolvedOncePerThread)
{
    // A thread that starts in Japanese converts Shift-JIS, and keeps doing so after it switches
    // its locale to English.
    std::wstring before, after;
    std::thread worker([&] {
        SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT));
        before = narrow_to_wstring("\x93\xfa\x96\x7b", 4);
        SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
        after = narrow_to_wstring("\x93\xfa\x96\x7b", 4);
    });
    worker.join();
    EXPECT_EQ(before, L"\u65e5\u672c");
    EXPECT_EQ(after, before);
}

TEST(StringCast, NarrowSharedStringsStreamAsWideText)
{
    std::wostringstream out;
    out << basic_string_t<char>("stream") << basic_string_t<char>();
    EXPECT_EQ(out.str(), L"stream");
}

TEST(SharedStringWriter, ConversionFillsASharedStringOrLeavesItAlone)
{
    basic_string_t<wchar_t> target(L"before");
    {
        tovel::shared_string_writer_t<wchar_t> writer(target);
        TRANS_CODE::Result r =
            TRANS_CODE::WriteUtf8({reinterpret_cast<const char8_t*>("after"), 5, 0}, writer, true);
        EXPECT_EQ(r.length, 5);
    }
    EXPECT_EQ(target.view(), L"after");
    EXPECT_EQ(target.length(), 5);

    basic_string_t<wchar_t> kept = target;
    {
        tovel::shared_string_writer_t<wchar_t> writer(target);
        EXPECT_LT(TRANS_CODE::WriteMultiByte({54321, "x", 1, 0}, writer, false).hr, 0);
    }
    EXPECT_EQ(target.block(), kept.block());

    {
        tovel::shared_string_writer_t<wchar_t> writer(target);
        EXPECT_EQ(TRANS_CODE::WriteWide({L"", 0}, writer, false).hr, 0);
    }
    EXPECT_EQ(target.block(), nullptr);
}
