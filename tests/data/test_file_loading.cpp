// Whole-file reading of the game data: what a reset of the game data reads again. The bytes of a
// data file are kept while it keeps its size and write time, so the tables a restore re-arms do
// not open their files again; a modded file (another size or time) is read anew, a damaged one
// still gives its log line each time, and a file just written is always read from disk.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "data/file_loading.h"
#include "data/fld.h"
#include "data/game_data_chunk.h"
#include "data/info_records.h"
#include "tests/data/data_test_support.h"

using namespace data_test;

namespace {

namespace fs = std::filesystem;

#pragma pack(push, 1)
struct rec_t {
    int32_t id;
    int32_t value;
};
#pragma pack(pop)

using table_t = tovel::fld_t<rec_t, tovel::fld_less_by_id<rec_t>>;

bytes_t one_record(int32_t id, int32_t value)
{
    bytes_t b;
    put_record(b, rec_t{id, value});
    return fld0(b);
}

class KeptDataFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = marovel::test::scratch_folder(L"kept_files");
        tovel::data::set_data_folder(folder);
    }
    void TearDown() override { tovel::data::reset_data_folder(); }

    fs::path path_of(const wchar_t* name) const { return fs::path(folder + L"\\" + name + L".dat"); }

    // Writes the file and dates it the given number of minutes back (0: just written).
    void write(const wchar_t* name, const bytes_t& bytes, int minutes_ago)
    {
        write_file(path_of(name).wstring(), bytes);
        if (minutes_ago > 0)
            fs::last_write_time(path_of(name), fs::file_time_type::clock::now() - std::chrono::minutes(minutes_ago));
    }

    std::wstring folder;
};

} // namespace

// A table whose file is replaced by another of the same size is read again after a reset,
// whether only its time or its size and time changed.
TEST_F(KeptDataFiles, ChangedFileIsReadAgainAfterReset)
{
    struct Case {
        const char* what;
        bytes_t image;
        int minutes_ago;
        int32_t expected;
    };
    bytes_t two;
    put_record(two, rec_t{1, 30});
    put_record(two, rec_t{2, 40});
    const Case cases[] = {
        {"same size, another time", one_record(1, 20), 50, 20},
        {"another size, another time", fld0(two), 40, 30},
        {"another size, the same time as before", one_record(1, 50), 40, 50},
        {"just written", one_record(1, 60), 0, 60},
        {"just written again, the same size", one_record(1, 70), 0, 70},
    };
    table_t table(L"modded");
    write(L"modded", one_record(1, 10), 60);
    ASSERT_NE(table.find(1), nullptr);
    EXPECT_EQ(table.find(1)->value, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(L"modded", c.image, c.minutes_ago);
        table.reset();
        ASSERT_NE(table.find(1), nullptr);
        EXPECT_EQ(table.find(1)->value, c.expected);
    }
}

// An unchanged file is not read again: bytes put back under the file's old size and time are
// not seen (that is what lets a reset skip the file's read).
TEST_F(KeptDataFiles, UnchangedFileIsNotOpenedAgain)
{
    table_t table(L"kept");
    write(L"kept", one_record(1, 10), 60);
    ASSERT_NE(table.find(1), nullptr);
    const fs::file_time_type written = fs::last_write_time(path_of(L"kept"));
    write_file(path_of(L"kept").wstring(), one_record(1, 99));
    fs::last_write_time(path_of(L"kept"), written);
    table.reset();
    ASSERT_NE(table.find(1), nullptr);
    EXPECT_EQ(table.find(1)->value, 10);
}

// A damaged table gives its log line and an empty table at every load, kept or not; once mended
// it loads.
TEST_F(KeptDataFiles, DamagedFileStillLogsAtEveryLoad)
{
    table_t table(L"damaged");
    bytes_t damaged = one_record(1, 10);
    damaged[4] = 99; // the size field
    write(L"damaged", damaged, 60);
    const std::wstring line = L"tlib\\tdlFLD(134): error: file size. read size:16 wrote size:99 damaged\r\n";
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        log_capture log(folder);
        table.reset();
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(log.text(), line);
    }
    write(L"damaged", one_record(1, 10), 30);
    table.reset();
    ASSERT_NE(table.find(1), nullptr);
    EXPECT_EQ(table.find(1)->value, 10);
}

// A kept file that is then removed is missing, as it would be without the keeping.
TEST_F(KeptDataFiles, RemovedFileIsMissing)
{
    write(L"gone", one_record(1, 10), 60);
    size_t size = 0;
    void* block = tovel::data::load_localized_file(tovel::data::data_table_path(L"gone").c_str(), size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 16u);
    tovel::data::free_loaded_file(block);
    fs::remove(path_of(L"gone"));
    log_capture log(folder);
    block = tovel::data::load_localized_file(tovel::data::data_table_path(L"gone").c_str(), size);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(log.text().find(L"File not found."), std::wstring::npos);
}

// Each read hands out a block of its own, with the zero bytes behind the data.
TEST_F(KeptDataFiles, EveryReadGetsItsOwnTerminatedBlock)
{
    write(L"text", bytes_t{'a', 'b', 'c'}, 60);
    size_t size = 0;
    auto* first = static_cast<char*>(tovel::data::load_localized_file(tovel::data::data_table_path(L"text").c_str(), size));
    ASSERT_NE(first, nullptr);
    first[0] = 'x';
    auto* second = static_cast<char*>(tovel::data::load_localized_file(tovel::data::data_table_path(L"text").c_str(), size));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(second, "abc");
    tovel::data::free_loaded_file(first);
    tovel::data::free_loaded_file(second);
}

// Through the game's own reset (a new game, a load): a modded table the game has read is read
// again once its file changed.
TEST_F(KeptDataFiles, ResetOfTheGameDataReadsAModdedTableAgain)
{
    bytes_t record;
    put_record(record, tovel::info::removerinf_t{7, 8});
    write(L"btRemover", fld0(record), 60);
    tovel::data::reset_game_data();
    ASSERT_NE(tovel::tables::btRemover.find(7), nullptr);
    EXPECT_EQ(tovel::tables::btRemover.find(7)->superseding_id, 8);
    record.clear();
    put_record(record, tovel::info::removerinf_t{7, 9});
    write(L"btRemover", fld0(record), 30);
    tovel::data::reset_game_data();
    ASSERT_NE(tovel::tables::btRemover.find(7), nullptr);
    EXPECT_EQ(tovel::tables::btRemover.find(7)->superseding_id, 9);
    tovel::data::reset_game_data();
}
