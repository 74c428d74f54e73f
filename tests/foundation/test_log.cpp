/*
 * Writes through the debug log's functions and compares the raw bytes of the file, byte order mark
 * and line ends included. The fixture points the log at a scratch file before a test and takes the
 * path away afterwards, because the path, the enabled flag and the queue of deferred lines are
 * globals. Lines given before a path is known either wait in that queue or are dropped, depending
 * on the function. The tests at the end cover the formatting helpers, the log's path and two
 * filters that decide whether a failure is reported again.
 */
#include "foundation/log/debug_log.h"
#include "foundation/log/failure_filter.h"

#include "foundation/files/folders.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string read_bytes(const std::wstring& path)
{
    // Binary mode keeps "\r\n" as two bytes. A file that cannot be opened reads as an empty
    // string, so a comparison with "" also holds when no log file exists yet.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a UTF-16LE text as the log writes them.
std::string utf16(const std::wstring& text)
{
    std::string bytes;
    // Each 16-bit unit goes out low byte first: 0x65E5 becomes E5 65.
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

const std::string kBom("\xFF\xFE", 2);

class DebugLog : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = marovel::test::scratch_folder(L"debug_log") + L"\\test.log";
        ResetDebugLog(path_.c_str());
    }
    void TearDown() override { ResetDebugLog(); }

    std::string file() const { return read_bytes(path_); }

    std::wstring path_;
};

TEST_F(DebugLog, FirstLineStartsTheFileWithByteOrderMarkOnly)
{
    debug_wprintf(L"one %d", 1);
    debug_printf("two %s", "2");
    EXPECT_EQ(file(), kBom + utf16(L"one 1\r\ntwo 2\r\n"));
}

TEST_F(DebugLog, FormatsOfEachKindEndUpAsUtf16Lines)
{
    // In this wide format %s takes wide text and %S narrow text, the Microsoft meaning of the two.
    debug_wprintf(L"%s|%S|%ls|%hs", L"wide", "narrow", L"ls", "hs");
    debug_printf_utf8("%s", "\xE6\x97\xA5\xE6\x9C\xAC");  // two Japanese characters in UTF-8
    debug_output_w(L"part", false);
    debug_output_w(L"tail", true);
    debug_trace("x");
    // Empty and null texts add nothing, so "x" and "y" share a line, while the empty
    // debug_trace_line further down still writes its line end.
    debug_trace("");
    debug_trace(nullptr);
    debug_trace_line("y");
    debug_trace_line("");
    EXPECT_EQ(file(), kBom + utf16(L"wide|narrow|ls|hs\r\n\x65E5\x672C\r\nparttail\r\nxy\r\n\r\n"));
}

TEST_F(DebugLog, EmptyFormattedTextIsABareLineEnd)
{
    debug_wprintf(L"%ls", L"");
    debug_printf("%s", "");
    EXPECT_EQ(file(), kBom + utf16(L"\r\n\r\n"));
}

TEST_F(DebugLog, DisabledLogSkipsPrintfButNotThePrimitives)
{
    DebugLogEnabled = 0;
    debug_printf("hidden");
    debug_wprintf(L"hidden");
    log_wline(L"hidden");
    tovel::LOG::get_logstream() << L"hidden" << std::flush;
    debug_output_w(L"shown", true);
    DebugLogEnabled = 1;
    EXPECT_EQ(file(), kBom + utf16(L"shown\r\n"));
}

TEST_F(DebugLog, NothingReachesTheFileWhileThePathIsUnknown)
{
    ResetDebugLog();
    debug_printf("lost");
    ResetDebugLog(path_.c_str());
    EXPECT_EQ(file(), "");
}

TEST_F(DebugLog, DeferredLinesAreWrittenBeforeTheFirstLineAfterThePathIsKnown)
{
    ResetDebugLog();
    log_wline(L"early one");
    // A null line is queued as an empty text, and debug_printf queues nothing, so the four calls
    // leave three entries.
    log_wline(nullptr);
    log_printf_utf8("early %d", 2);
    debug_printf("debugger only");
    EXPECT_EQ(GetDeferredLog().texts.size(), 3u);
    EXPECT_EQ(file(), "");

    OverrideLogFilePath(path_.c_str());
    log_wline(L"late");
    EXPECT_TRUE(GetDeferredLog().texts.empty());
    EXPECT_EQ(file(), kBom + utf16(L"early one\r\n\r\nearly 2\r\nlate\r\n"));
}

TEST_F(DebugLog, FlushDeferredLogEmptiesTheQueue)
{
    GetDeferredLog().texts = {L"a", L"b"};
    FlushDeferredLog();
    FlushDeferredLog();
    EXPECT_EQ(file(), kBom + utf16(L"a\r\nb\r\n"));
}

TEST_F(DebugLog, LogStreamWritesOnFlushWithoutAddingALineEnd)
{
    auto& stream = tovel::LOG::get_logstream();
    stream << L"value " << 42;
    EXPECT_EQ(file(), "");
    // std::endl sends a lone '\n' and then flushes; no '\r' is added. The last flush below has
    // nothing pending and must write nothing.
    stream << std::endl;
    stream << L"more" << std::flush;
    stream << std::flush;
    EXPECT_EQ(file(), kBom + utf16(L"value 42\nmore"));
}

TEST_F(DebugLog, LongTextsAreCutAtTheThreadBuffer)
{
    std::string big(300000, 'a');
    debug_printf("%s", big.c_str());
    std::string bytes = file();
    // 2 bytes of mark, 262143 characters of 2 bytes and 4 bytes of "\r\n" make 524292, so the line
    // end survives the cut.
    ASSERT_EQ(bytes.size(), 2u + 2u * 262143u + 4u);
}

TEST_F(DebugLog, EveryThreadsLinesArrive)
{
    std::thread t([] { debug_wprintf(L"from thread"); });
    t.join();
    EXPECT_EQ(file(), kBom + utf16(L"from thread\r\n"));
}

// Threads that log at once (the frame watch and the main thread, the loader and the game) each
// find every line of theirs in the file, whole.
TEST_F(DebugLog, LinesOfThreadsLoggingAtOnceAllArriveWhole)
{
    constexpr int kThreads = 6, kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                debug_printf("thread %d line %03d", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    const std::string bytes = file();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i) {
            wchar_t line[64];
            swprintf(line, 64, L"thread %d line %03d\r\n", t, i);
            ASSERT_NE(bytes.find(utf16(line)), std::string::npos) << "thread " << t << " line " << i;
        }
    // 900 lines of 19 characters at 2 bytes each, plus the mark, make 34202 bytes. The exact size
    // rules out repeated or stray text, which the searches above would not notice. It relies on
    // one-digit thread numbers and three-digit line numbers.
    EXPECT_EQ(bytes.size(), 2u + size_t(kThreads) * kLines * 2u * std::wstring(L"thread 0 line 000\r\n").size());
}

TEST(DebugLogFormat, CallerBuffers)
{
    wchar_t wide[kFormatBuffer32k];
    EXPECT_EQ(swprintf_32k(wide, L"%s=%d", L"n", 5), 3);
    EXPECT_STREQ(wide, L"n=5");
    std::wstring big(40000, L'x');
    EXPECT_EQ(swprintf_32k(wide, L"%s", big.c_str()), -1);

    char narrow[8];
    // format_narrow takes a va_list, so this variadic lambda makes one. Seven digits and the
    // terminator fill the 8 bytes exactly; an eighth digit gives -1 and an empty string, not a
    // shortened number.
    auto fmt = [&](const char* format, ...) {
        va_list args;
        va_start(args, format);
        int n = format_narrow(narrow, sizeof narrow, format, args);
        va_end(args);
        return n;
    };
    EXPECT_EQ(fmt("%d", 1234567), 7);
    EXPECT_STREQ(narrow, "1234567");
    EXPECT_EQ(fmt("%d", 12345678), -1);
    EXPECT_STREQ(narrow, "");

    wchar_t room[16];
    EXPECT_EQ(swprintf_unbounded(room, L"%hs", "abc"), 3);
    EXPECT_STREQ(room, L"abc");
}

TEST(DebugLogPath, NamesTheLogAfterTheProduct)
{
    ResetDebugLog();
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    std::wstring path = GetLogFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find(L"QuillaneWorks\\marovel_4_trial\\marovel_4.log"), std::wstring::npos) << path;
    ResetDebugLog();
}

TEST(FailureFilter, OnceForEachCauseAndAgainAfterASuccess)
{
    FailureFilter filter;
    const long lost = long(0x88760868), busy = long(0x80070015);
    // The filter compares with the last failure alone: `lost` is new again after `busy`. The codes
    // 0 and 1 are successes and are not logged, but the 1 makes the same `lost` new once more.
    const struct {
        long code;
        bool logged;
    } steps[] = {{0, false}, {lost, true}, {lost, false}, {lost, false}, {busy, true},
                 {lost, true}, {1, false}, {lost, true}};
    int i = 0;
    for (const auto& step : steps)
        EXPECT_EQ(filter.is_new(step.code), step.logged) << "step " << i++;
}

TEST(CauseFilter, OnceForEachCause)
{
    CauseFilter filter;
    // Unlike the failure filter, this one remembers older causes: the first text returns after two
    // others and is still not new.
    const struct {
        const char* cause;
        bool logged;
    } steps[] = {{"notice: bad_alloc", true}, {"notice: bad_alloc", false}, {"question: bad_alloc", true},
                 {"notice: no window", true}, {"notice: bad_alloc", false}};
    int i = 0;
    for (const auto& step : steps)
        EXPECT_EQ(filter.is_new(step.cause), step.logged) << "step " << i++;
}

} // namespace
