// The code-page layer: main conversions with and without MLANG, the buffer rules, failures and
// the work-buffer conversions.
#include <windows.h>

#include <strsafe.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/transcode/trans_code.h"
#include "tests/foundation/converter_param_local.h"
#include "foundation/transcode/work_buffer.h"

using namespace TRANS_CODE;

namespace {

// "日本" in Shift-JIS (932) and UTF-8.
const char kSjis[] = "\x93\xfa\x96\x7b";
const char kUtf8[] = "\xe6\x97\xa5\xe6\x9c\xac";

// Every test runs twice: with MLANG, and as if mlang.dll were missing.
class TransCode : public WithAndWithoutMLang {};

} // namespace

INSTANTIATE_WITH_AND_WITHOUT_MLANG(TransCode);

TEST(TransCodeSetup, MLangIsFoundOnThisSystem)
{
    SetMLangDisabledForTesting(false);
    EXPECT_NE(GetMLang(), nullptr);
    SetMLangDisabledForTesting(true);
    EXPECT_EQ(GetMLang(), nullptr);
    SetMLangDisabledForTesting(false);
}

TEST_P(TransCode, ConvertsBetweenCodePagesAndUtf16)
{
    wchar_t wide[16];
    Result r = ToWide({932, kSjis, 4, 0}, wide, 16);
    ASSERT_GE(r.hr, 0);
    EXPECT_EQ(r.length, 2);
    EXPECT_STREQ(wide, L"\u65e5\u672c");

    r = Utf8ToWide({reinterpret_cast<const char8_t*>(kUtf8), 6, 0}, wide, 16);
    ASSERT_GE(r.hr, 0);
    EXPECT_STREQ(wide, L"\u65e5\u672c");

    char bytes[16];
    uint32_t mode = 0;
    r = WideToMultiByteCore(&mode, bytes, 16, 932, L"\u65e5\u672c", 2);
    ASSERT_GE(r.hr, 0);
    EXPECT_EQ(std::string(bytes, size_t(r.length)), kSjis);
    EXPECT_EQ(bytes[r.length], '\0');

    r = MultiByteToMultiByteCore(GetMLang(), &mode, bytes, 16, CP_UTF8, kSjis, 4, 932);
    ASSERT_GE(r.hr, 0);
    EXPECT_EQ(std::string(bytes, size_t(r.length)), kUtf8);
    r = MultiByteToMultiByteCore(GetMLang(), &mode, bytes, 16, 932, kUtf8, 6, CP_UTF8);
    ASSERT_GE(r.hr, 0);
    EXPECT_EQ(std::string(bytes, size_t(r.length)), kSjis);
}

TEST_P(TransCode, EmptySourceGivesATerminatedEmptyBuffer)
{
    wchar_t wide[4] = {L'x', L'x'};
    Result r = ToWide({932, kSjis, 0, 0}, wide, 4);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(wide[0], L'\0');

    char bytes[4] = {'x'};
    uint32_t mode = 0;
    r = WideToMultiByteCore(&mode, bytes, 4, CP_UTF8, L"", 0);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(bytes[0], '\0');
}

TEST_P(TransCode, NullBufferMeasuresAndMismatchIsInvalid)
{
    Result r = ToWide({932, kSjis, 4, 0}, nullptr, 0);
    EXPECT_EQ(r.length, 2);
    EXPECT_GE(r.hr, 0);
    uint32_t mode = 0;
    r = WideToMultiByteCore(&mode, nullptr, 0, CP_UTF8, L"\u65e5\u672c", 2);
    EXPECT_EQ(r.length, 6);
    EXPECT_GE(r.hr, 0);
    r = MultiByteToMultiByteCore(GetMLang(), &mode, nullptr, 0, CP_UTF8, kSjis, 4, 932);
    EXPECT_EQ(r.length, 6);
    EXPECT_GE(r.hr, 0);

    wchar_t wide[4];
    char bytes[4];
    const Result invalid[] = {
        ToWide({932, kSjis, 4, 0}, nullptr, 4),
        ToWide({932, kSjis, 4, 0}, wide, 0),
        Utf8ToWide({reinterpret_cast<const char8_t*>(kUtf8), 6, 0}, nullptr, 3),
        WideToMultiByteCore(&mode, nullptr, 5, CP_UTF8, L"a", 1),
        WideToMultiByteCore(&mode, bytes, 0, CP_UTF8, L"a", 1),
        MultiByteToMultiByteCore(GetMLang(), &mode, nullptr, 2, CP_UTF8, kSjis, 4, 932),
        MultiByteToMultiByteCore(GetMLang(), &mode, bytes, 0, 932, kSjis, 4, 932),
    };
    for (const Result& bad : invalid) {
        EXPECT_EQ(bad.length, 0);
        EXPECT_EQ(bad.hr, E_INVALIDARG);
    }
}

TEST_P(TransCode, ExactlyFilledCapacityIsInsufficientNotTruncated)
{
    wchar_t wide[2] = {L'x', L'x'};
    Result r = ToWide({932, kSjis, 4, 0}, wide, 2);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.hr, STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[0], L'\0');

    char bytes[6];
    uint32_t mode = 0;
    r = WideToMultiByteCore(&mode, bytes, 6, CP_UTF8, L"\u65e5\u672c", 2);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.hr, STRSAFE_E_INSUFFICIENT_BUFFER);

    // Equal code pages copy; the same rule holds.
    r = MultiByteToMultiByteCore(GetMLang(), &mode, bytes, 4, 932, kSjis, 4, 932);
    EXPECT_EQ(r.hr, STRSAFE_E_INSUFFICIENT_BUFFER);
    r = MultiByteToMultiByteCore(GetMLang(), &mode, bytes, 5, 932, kSjis, 4, 932);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_STREQ(bytes, kSjis);
}

TEST_P(TransCode, TooSmallBufferFailsWithLengthZero)
{
    wchar_t wide[8];
    Result r = Utf8ToWide({reinterpret_cast<const char8_t*>("abcdefghij"), 10, 0}, wide, 8);
    EXPECT_EQ(r.length, 0);
    EXPECT_LT(r.hr, 0);
    EXPECT_EQ(wide[0], L'\0');
}

TEST_P(TransCode, UnknownCodePageFailsWithANegativeHResult)
{
    wchar_t wide[16];
    Result r = ToWide({54321, "abc", 3, 0}, wide, 16);
    EXPECT_EQ(r.length, 0);
    EXPECT_LT(r.hr, 0);
    uint32_t mode = 0;
    char bytes[16];
    r = WideToMultiByteCore(&mode, bytes, 16, 54321, L"abc", 3);
    EXPECT_EQ(r.length, 0);
    EXPECT_LT(r.hr, 0);
    r = MultiByteToMultiByteCore(GetMLang(), &mode, bytes, 16, 54321, "abc", 3, CP_UTF8);
    EXPECT_EQ(r.length, 0);
    EXPECT_LT(r.hr, 0);
}

TEST_P(TransCode, InvalidSequencesBecomeReplacementCharacters)
{
    // A lone continuation byte and a truncated sequence.
    wchar_t wide[16];
    Result r = Utf8ToWide({reinterpret_cast<const char8_t*>("x\x80y\xe6\x97"), 5, 0}, wide, 16);
    ASSERT_GE(r.hr, 0);
    EXPECT_EQ(std::wstring(wide, size_t(r.length)).substr(0, 3), L"x\uFFFDy");
    EXPECT_EQ(wide[r.length - 1], L'\uFFFD');

    // A lone surrogate becomes U+FFFD in UTF-8.
    char bytes[16];
    uint32_t mode = 0;
    r = WideToMultiByteCore(&mode, bytes, 16, CP_UTF8, L"a\xD800z", 3);
    ASSERT_GE(r.hr, 0);
    EXPECT_EQ(std::string(bytes, size_t(r.length)), "a\xef\xbf\xbdz");
}

TEST_P(TransCode, RecodingThroughTheWideScratchGrowsIt)
{
    std::string sjis;
    for (int i = 0; i < 2000; ++i) sjis += kSjis;
    std::string utf8(sjis.size() * 2, '\0');
    Result r = MultiByteViaWide(utf8.data(), int(utf8.size()), CP_UTF8, sjis.data(),
                                int(sjis.size()), 932);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.length, 2000 * 6);
    EXPECT_EQ(utf8.compare(0, 6, kUtf8), 0);
    EXPECT_GE(GetWideScratch().size(), 4 * sjis.size() + 10);
}

TEST(TransCodeRules, MLangResultsMapToTheLayersCodes)
{
    struct Case {
        HRESULT hr;
        int count;
        int capacity;
        Result expected;
    };
    const Case cases[] = {
        {S_FALSE, 3, 8, {0, E_INVALIDARG}},
        {E_OUTOFMEMORY, 3, 8, {0, E_OUTOFMEMORY}},
        {S_OK, -1, 8, {0, E_FAIL}},
        {S_OK, 8, 8, {0, STRSAFE_E_INSUFFICIENT_BUFFER}},
        {S_OK, 3, 8, {3, S_OK}},
        {S_OK, 0, 8, {0, S_OK}},
    };
    for (const Case& c : cases) {
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        Result r = MLangResult(c.hr, c.count, buffer, c.capacity);
        EXPECT_EQ(r.length, c.expected.length) << c.hr << " " << c.count;
        EXPECT_EQ(r.hr, c.expected.hr) << c.hr << " " << c.count;
        if (c.expected.hr >= 0) {
            EXPECT_EQ(buffer[r.length], '\0');
        }
    }
    EXPECT_EQ(MLangResult(S_OK, 42, nullptr, 0).length, 42);
}

TEST(TransCodeRules, CodePagesResolve)
{
    EXPECT_EQ(ResolveCodePage(CP_ACP), GetACP());
    EXPECT_EQ(ResolveCodePage(CP_OEMCP), GetOEMCP());
    EXPECT_EQ(ResolveCodePage(932), 932u);
    EXPECT_EQ(ResolveCodePage(54321), 54321u);
    EXPECT_NE(ResolveCodePage(CP_THREAD_ACP), uint32_t(CP_THREAD_ACP));
}

TEST(TransCodeTemp, WorkBufferConversions)
{
    TempText<char> bytes = ToMultiByte({CP_UTF8, L"\u65e5\u672c", 2, 0});
    EXPECT_EQ(bytes.hr, S_OK);
    EXPECT_STREQ(bytes.text, kUtf8);
    EXPECT_EQ(bytes.length, 6);

    bytes = WideToUtf8Buffer({L"abc", 3, 0});
    EXPECT_STREQ(bytes.text, "abc");

    bytes = ToMultiByte({54321, L"abc", 3, 0});
    EXPECT_LT(bytes.hr, 0);
    EXPECT_STREQ(bytes.text, "");
    EXPECT_EQ(bytes.length, 0);

    TempText<wchar_t> wide = CopyWideToWorkBuffer({L"copy me", 7});
    EXPECT_STREQ(wide.text, L"copy me");
    EXPECT_EQ(wide.length, 7);

    EXPECT_STREQ(ansi_to_wide_temp(nullptr), L"");
    EXPECT_STREQ(ansi_to_wide_temp("narrow"), L"narrow");
}
