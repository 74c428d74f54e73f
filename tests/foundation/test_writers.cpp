// Conversion writers: request sizes in bound and measure mode, commit and abort, failures.
#include <windows.h>

#include <strsafe.h>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "foundation/transcode/writer.h"
#include "tests/foundation/converter_param_local.h"

using namespace TRANS_CODE;

namespace {

// Records what a conversion asks of it; can hand out a buffer without capacity, or fail to grow.
template <class T>
class RecordingWriter final : public Writer<T> {
public:
    enum class Mode { normal, no_capacity, throws };
    explicit RecordingWriter(Mode mode = Mode::normal) : mode_(mode) {}

    WriterBuffer<T> allocate(size_t n) override
    {
        requests.push_back(n);
        if (mode_ == Mode::throws) throw std::bad_alloc();
        storage.assign(n, T('#'));
        return {storage.data(), mode_ == Mode::no_capacity ? 0 : int(n)};
    }
    void commit(int length) override
    {
        committed = length;
        text.assign(storage.data(), size_t(length));
    }
    void abort() override
    {
        aborted = true;
        text.clear();
    }

    std::vector<size_t> requests;
    std::vector<T> storage;
    std::basic_string<T> text;
    int committed = -1;
    bool aborted = false;

private:
    Mode mode_;
};

class Writers : public WithAndWithoutMLang {};

} // namespace

INSTANTIATE_WITH_AND_WITHOUT_MLANG(Writers);

TEST_P(Writers, MeasureModeRequestsTheLengthPlusTwo)
{
    RecordingWriter<wchar_t> writer;
    Result r = WriteMultiByte({932, "\x93\xfa\x96\x7b", 4, 0}, writer, false);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.length, 2);
    EXPECT_EQ(writer.requests, std::vector<size_t>{4});
    EXPECT_EQ(writer.text, L"\u65e5\u672c");
    EXPECT_EQ(writer.storage[2], L'\0');
}

TEST_P(Writers, BoundModeRequestsFourTimesPlusTen)
{
    RecordingWriter<wchar_t> writer;
    Result r = WriteUtf8({reinterpret_cast<const char8_t*>("abc"), 3, 0}, writer, true);
    EXPECT_EQ(r.length, 3);
    EXPECT_EQ(writer.requests, std::vector<size_t>{22});
    EXPECT_EQ(writer.text, L"abc");

    RecordingWriter<char8_t> utf8;
    r = WriteUtf8FromWide({L"\u2603!", 2, 0}, utf8);
    EXPECT_EQ(r.length, 4);
    EXPECT_EQ(utf8.requests, std::vector<size_t>{18});
    EXPECT_TRUE(utf8.text == u8"\u2603!");
}

TEST_P(Writers, EmptySourceCommitsZero)
{
    RecordingWriter<wchar_t> measured, bounded;
    EXPECT_EQ(WriteMultiByte({CP_UTF8, "", 0, 0}, measured, false).hr, S_OK);
    EXPECT_EQ(measured.requests, std::vector<size_t>{2});
    EXPECT_EQ(measured.storage[0], L'\0');
    EXPECT_EQ(measured.committed, 0);
    EXPECT_EQ(WriteWide({L"", 0}, bounded, true).hr, S_OK);
    EXPECT_EQ(bounded.requests, std::vector<size_t>{10});
    EXPECT_EQ(bounded.committed, 0);
}

TEST_P(Writers, StringWriterHoldsExactlyTheTextOrNothing)
{
    std::wstring target = L"old";
    StringWriter<wchar_t> writer(target);
    EXPECT_EQ(WriteMultiByte({CP_THREAD_ACP, "abc", 3, 0}, writer, false).hr, S_OK);
    EXPECT_EQ(target, L"abc");
    EXPECT_EQ(target.size(), 3u);

    Result r = WriteMultiByte({54321, "abc", 3, 0}, writer, false);
    EXPECT_LT(r.hr, 0);
    EXPECT_EQ(r.length, 0);
    EXPECT_TRUE(target.empty());

    std::string narrow;
    StringWriter<char> bytes(narrow);
    EXPECT_EQ(WriteFromWide({CP_UTF8, L"\u00e9t\u00e9", 3, 0}, bytes, false).length, 5);
    EXPECT_EQ(narrow, "\xc3\xa9t\xc3\xa9");
}

TEST_P(Writers, WriterFailuresAbortIt)
{
    RecordingWriter<wchar_t> empty(RecordingWriter<wchar_t>::Mode::no_capacity);
    Result r = WriteUtf8({reinterpret_cast<const char8_t*>("abc"), 3, 0}, empty, true);
    EXPECT_EQ(r.hr, E_INVALIDARG);
    EXPECT_TRUE(empty.aborted);

    RecordingWriter<char> throwing(RecordingWriter<char>::Mode::throws);
    r = WriteFromWide({CP_UTF8, L"abc", 3, 0}, throwing, true);
    EXPECT_EQ(r.hr, E_OUTOFMEMORY);
    EXPECT_EQ(r.length, 0);
    EXPECT_TRUE(throwing.aborted);

    RecordingWriter<wchar_t> copy(RecordingWriter<wchar_t>::Mode::throws);
    EXPECT_EQ(WriteWide({L"abc", 3}, copy, false).hr, E_OUTOFMEMORY);
    EXPECT_TRUE(copy.aborted);
}

TEST_P(Writers, WideCopiesWithoutConversion)
{
    RecordingWriter<wchar_t> writer;
    Result r = WriteWide({L"a\xD800z", 3}, writer, false);
    EXPECT_EQ(r.length, 3);
    EXPECT_EQ(writer.requests, std::vector<size_t>{5});
    EXPECT_EQ(writer.text, std::wstring(L"a\xD800z", 3));
}

TEST_P(Writers, RecodingBetweenCodePages)
{
    RecordingWriter<char> same;
    Result r = WriteRecoded({932, 932, "\x93\xfa\x96\x7b", 4, 0}, same);
    EXPECT_EQ(r.length, 4);
    EXPECT_EQ(same.requests, std::vector<size_t>{14});
    EXPECT_EQ(same.text, "\x93\xfa\x96\x7b");

    RecordingWriter<char> utf8;
    r = WriteRecoded({CP_UTF8, 932, "\x93\xfa\x96\x7b", 4, 0}, utf8);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(utf8.text, "\xe6\x97\xa5\xe6\x9c\xac");

    RecordingWriter<char> bad;
    r = WriteRecoded({54321, 932, "abc", 3, 0}, bad);
    EXPECT_LT(r.hr, 0);
    EXPECT_TRUE(bad.aborted);
}
