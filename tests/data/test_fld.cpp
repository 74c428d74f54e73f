// FLD tables: header checks with their log lines, lazy loading, re-arming, the load policies and
// keyed lookups on the loaded bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#include <climits>
#include <cstdlib>

#include "data/file_loading.h"
#include "data/btConfig.h"
#include "data/fld.h"
#include "data/info_records.h"
#include "tests/data/data_test_support.h"

using namespace data_test;

namespace {

#pragma pack(push, 1)
// Packed to 8 bytes, the size the header cases expect as "request size:8". The order field starts
// at byte 4, the number sorted_table_t gives to fld_record_order.
struct rec_t {
    int32_t id;
    int32_t order;
};
#pragma pack(pop)

using sorted_table_t = tovel::fld_t<rec_t, tovel::fld_less_by_id<rec_t>, tovel::fld_record_order<rec_t, 4>>;
using plain_table_t = tovel::fld_t<rec_t>;

// Gives every record the order -99, which is no valid file position, so a test can tell whether
// the load policy has overwritten the field.
bytes_t records(std::initializer_list<int32_t> ids)
{
    bytes_t b;
    for (int32_t id : ids)
        put_record(b, rec_t{id, -99});
    return b;
}

class FldTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = marovel::test::scratch_folder(L"fld");
        tovel::data::set_data_folder(folder);
    }
    void TearDown() override { tovel::data::reset_data_folder(); }

    void write(const wchar_t* name, const bytes_t& bytes) { write_file(folder + L"\\" + name + L".dat", bytes); }

    std::wstring folder;
};

} // namespace

TEST_F(FldTable, HeaderFaultsLogTheirLineAndLeaveTheTableEmpty)
{
    struct Case {
        const char* what;
        bytes_t image;
        size_t records;
        const wchar_t* log; // expected log text, empty for none
    };
    // 24 bytes of records: fld0 puts 8 bytes in front of them, hence the "read size:32" in the
    // lines below.
    bytes_t three = records({5, 1, 3});
    // Magic, size and one more field make 12 bytes. The size field says 12 too, so the size check
    // passes and the load fails at the 16-byte header check instead.
    bytes_t short_fld1{'F', 'L', 'D', '1'};
    put_u32(short_fld1, 12);
    put_u32(short_fld1, 8);
    bytes_t odd = fld1(three, 8, 3);
    odd[8] = 12; // record size field 12, count kept
    // Offset 12 holds the record count. The expected "read count:3" is 24 data bytes divided by
    // the requested size 8; dividing by the recorded 12 would give 2.
    bytes_t odd_count = odd;
    odd_count[12] = 7;
    bytes_t bad_magic = fld0(three);
    bad_magic[3] = '7';
    bytes_t bad_magic_size = bad_magic;
    bad_magic_size[4] = 99;
    // 27 bytes of data hold three whole records (27 / 8 = 3); the 3 bytes left over are dropped
    // without a log line.
    bytes_t trailing = three;
    trailing.insert(trailing.end(), {1, 2, 3});
    const Case cases[] = {
        {"tiny", {'F', 'L', 'D'}, 0, L"tlib\\tdlFLD(129): error: unknown file format. t\r\n"},
        {"size field", fld0(three, 10), 0,
         L"tlib\\tdlFLD(134): error: file size. read size:32 wrote size:10 t\r\n"},
        {"fld1 header", short_fld1, 0,
         L"tlib\\tdlFLD(154): error: header size. read size:12 header size:16 t\r\n"},
        {"record size", odd, 0, L"tlib\\tdlFLD(162): error: element size. request size:8 recorded size:12 t\r\n"},
        {"record size and count", odd_count, 0,
         L"tlib\\tdlFLD(162): error: element size. request size:8 recorded size:12 t\r\n"
         L"tlib\\tdlFLD(167): warning: element count. read count:3 recorded count:7 t\r\n"},
        {"magic", bad_magic, 0, L"tlib\\tdlFLD(175): error: unknown file version. t\r\n"},
        // The size check comes before the magic check.
        {"size before magic", bad_magic_size, 0,
         L"tlib\\tdlFLD(134): error: file size. read size:32 wrote size:99 t\r\n"},
        {"count above", fld1(three, 8, 12), 3,
         L"tlib\\tdlFLD(167): warning: element count. read count:3 recorded count:12 t\r\n"},
        {"count below", fld1(three, 8, 2), 2,
         L"tlib\\tdlFLD(167): warning: element count. read count:3 recorded count:2 t\r\n"},
        {"negative count", fld1(three, 8, -1), 0,
         L"tlib\\tdlFLD(167): warning: element count. read count:3 recorded count:-1 t\r\n"},
        {"empty fld0", fld0({}), 0, L""},
        {"trailing bytes", fld0(trailing), 3, L""},
        {"good fld1", fld1(three, 8, 3), 3, L""},
        {"zero-length file", {}, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_capture log(folder);
        // A new table for each case starts pending, so no reset is needed and nothing carries
        // over. It may be built before its file exists because the constructor reads nothing.
        sorted_table_t table(L"t");
        write(L"t", c.image);
        // This call does the loading, so it has to come before the log text is compared.
        EXPECT_EQ(table.size(), c.records);
        EXPECT_EQ(log.text(), c.log);
    }
}

TEST_F(FldTable, CountFieldBelowTheRecordsKeepsTheFirstInFileOrder)
{
    sorted_table_t table(L"t");
    // The count of 2 cuts off id 1 before the sort. Sorting first would keep 1 and 4 instead of 4
    // and 9.
    write(L"t", fld1(records({9, 4, 1}), 8, 2));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].id, 4);
    EXPECT_EQ(table[1].id, 9);
    EXPECT_EQ(table.find(1), nullptr);
}

TEST_F(FldTable, LoadsLazilyAndOnlyAgainAfterReset)
{
    sorted_table_t table(L"lazy");
    // A missing file gives an empty table that stays empty, however often it is asked.
    EXPECT_EQ(table.size(), 0u);
    write(L"lazy", fld0(records({1})));
    // The failed load counts as the table's one load, so the file written since is not noticed
    // until a reset.
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(1), nullptr);
    table.reset();
    // The reset only marks the table; the file is read by the find below.
    EXPECT_TRUE(table.is_pending());
    ASSERT_NE(table.find(1), nullptr);
    // Until the next reset the loaded data stays, whatever happens to the file.
    write(L"lazy", fld0(records({1, 2})));
    EXPECT_EQ(table.size(), 1u);
    table.reset();
    EXPECT_EQ(table.size(), 2u);

    // A reset of a table that was never used does nothing.
    sorted_table_t unused(L"unused");
    unused.reset();
    EXPECT_TRUE(unused.is_pending());
}

TEST_F(FldTable, SortIsStableAndRecordsKnowTheirFilePosition)
{
    sorted_table_t table(L"dups");
    // File positions 0 to 4 hold ids 7, 3, 7, -2, 3. Sorted, the two 3s keep positions 1 before 4
    // and the two 7s keep 0 before 2, which is what the orders array lists.
    write(L"dups", fld0(records({7, 3, 7, -2, 3})));
    ASSERT_EQ(table.size(), 5u);
    const int32_t ids[] = {-2, 3, 3, 7, 7};
    const int32_t orders[] = {3, 1, 4, 0, 2};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table[i].id, ids[i]);
        EXPECT_EQ(table[i].order, orders[i]);
    }
    // find gives the first of equal ids in file order.
    ASSERT_NE(table.find(7), nullptr);
    EXPECT_EQ(table.find(7)->order, 0);
    auto [lo, hi] = table.equal_range(3);
    EXPECT_EQ(hi - lo, 2);
    EXPECT_EQ(lo->order, 1);
    // An id that is absent but lies between existing ones gives an empty range, not a neighbour.
    auto [none_lo, none_hi] = table.equal_range(5);
    EXPECT_EQ(none_lo, none_hi);
    // One id below the smallest and one above the largest, to try the search at both ends.
    EXPECT_EQ(table.find(INT_MIN), nullptr);
    EXPECT_EQ(table.find(8), nullptr);
}

TEST_F(FldTable, FileOrderTableKeepsOrderAndHeaderlessTableReadsBareRecords)
{
    plain_table_t table(L"plain");
    write(L"plain", fld0(records({3, 1, 2})));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].id, 3);
    EXPECT_EQ(table[0].order, -99); // no policy

    // With false the records start at byte 0, and no magic or size is checked.
    plain_table_t bare(L"bare", false);
    bytes_t b = records({6, 5});
    // 17 bytes in all: 17 / 8 gives two records.
    b.push_back(0x11); // a trailing partial record is ignored
    write(L"bare", b);
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[1].id, 5);
}

TEST_F(FldTable, RaceNumbersSortByUnsignedKey)
{
    // As an unsigned number -5 is 0xFFFFFFFB, above 7 and 8; a signed comparison would put it in
    // front of them.
    bytes_t b;
    put_record(b, tovel::info::racenoinf_t{0x00040020, -5, 11}); // top bit set: sorts last
    put_record(b, tovel::info::racenoinf_t{0x00040020, 7, 22});
    put_record(b, tovel::info::racenoinf_t{0x00040021, 8, 33});
    put_record(b, tovel::info::racenoinf_t{0x0004001F, 7, 44});
    write(L"btRaceNo", fld1(b, 12, 4));
    // The game's tables are global, so an earlier test may have loaded this one; without the reset
    // the new file could go unread.
    tovel::tables::btRaceNo.reset();
    ASSERT_EQ(tovel::tables::btRaceNo.size(), 4u);
    EXPECT_EQ(tovel::tables::btRaceNo.end()[-1].unit_id, -5);
    // The game-data reset re-arms every table but this one.
    tovel::tables::btUnit.size();
    // The size() call above uses up btUnit's load, with or without a file. Otherwise it could be
    // pending already and the check below would prove nothing.
    tovel::data::reset_fld_tables();
    EXPECT_FALSE(tovel::tables::btRaceNo.is_pending());
    EXPECT_TRUE(tovel::tables::btUnit.is_pending());
    // reset_fld_tables leaves this table alone, so it is re-armed here by hand; later tests would
    // otherwise find these four records.
    tovel::tables::btRaceNo.reset();
}

TEST_F(FldTable, EveryGameTableIsRegistered)
{
    std::vector<std::wstring> names;
    // Only presence is checked, so further registered tables do not fail the test.
    tovel::fld_base_t::for_each_table([&](tovel::fld_base_t& t) { names.push_back(t.table_name()); });
    for (const wchar_t* n : {L"btUnit", L"btRaceNo", L"btExpansion", L"btSkill", L"btPassive", L"btCondition",
                             L"btRemover", L"btDeviltry", L"btLevel", L"btGrow", L"btMaster"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST(DemoTables, EveryDemoTableLoadsCleanly)
{
    // The demo data's tables, built by fldtool from their JSON sources, load with the game's loader
    // without a single log line.
    const char* build = std::getenv("MAROVEL_BUILD_DIR");
    ASSERT_TRUE(build);
    // Turns the build path into a Windows one: /work/build becomes Z:\work\build\demo\data.
    std::wstring folder = L"Z:";
    for (const char* p = build; *p; ++p)
        folder += *p == '/' ? L'\\' : wchar_t(*p);
    folder += L"\\demo\\data";
    tovel::data::set_data_folder(folder);
    // Opened before the first load so that it catches every line, and in a scratch folder rather
    // than among the demo data.
    log_capture log(marovel::test::scratch_folder(L"demo_tables"));
    // Goes through all registered tables instead of calling reset_fld_tables, which would leave
    // btRaceNo as it was.
    tovel::fld_base_t::for_each_table([](tovel::fld_base_t& t) { t.reset(); });
    size_t unit_count = tovel::tables::btUnit.size();
    size_t level_count = tovel::tables::btLevel.size();
    size_t skill_count = tovel::tables::btSkill.size();
    EXPECT_GT(unit_count, 0u);
    EXPECT_EQ(level_count, 101u);
    EXPECT_GT(skill_count, 0u);
    EXPECT_GT(tovel::tables::btDeviltry.size(), 0u);
    EXPECT_GT(tovel::tables::btMaster.size(), 0u);
    // The tuning tables of the demo data pass their marker checks.
    tovel::config::unload_config();
    // Both tuning tables keep their contents apart from the FLD tables, so they are dropped
    // separately to make the demo files be read.
    tovel::config::btConfigL().unload();
    EXPECT_EQ(tovel::config::btConfig().size(), 293u);
    tovel::config::ensure_config_l_loaded();
    EXPECT_EQ(tovel::config::get_int(6, 0), 100);
    // The ratio of the level price table: each level costs 0.93 of the next one up, plus 70.
    EXPECT_FLOAT_EQ(tovel::config::get_float(12, 0.0), 0.93f);
    // Checked last, so it covers the tuning tables as well as the FLD tables loaded above.
    EXPECT_EQ(log.text(), L"");
    // Drops all that was read from the demo folder, so later tests load from the folder they set
    // themselves.
    tovel::config::unload_config();
    tovel::config::btConfigL().unload();
    tovel::fld_base_t::for_each_table([](tovel::fld_base_t& t) { t.reset(); });
    tovel::data::reset_data_folder();
}

TEST_F(FldTable, ThreadsRacingForTheFirstUseLoadOnce)
{
    sorted_table_t table(L"race");
    write(L"race", fld0(records({4, 2, 9, 7})));
    std::atomic<int> go{0};
    std::vector<std::thread> threads;
    // Sized before the threads start: each thread writes only its own element, so the results need
    // no lock.
    std::vector<size_t> sizes(8);
    std::vector<const rec_t*> found(8);
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, i] {
            // Holds the threads back until all eight exist, so that their first uses of the table
            // fall as close together as possible.
            while (!go.load())
                std::this_thread::yield();
            sizes[size_t(i)] = table.size();
            found[size_t(i)] = table.find(7);
        });
    }
    go = 1;
    // The results may be read only after the joins, which also make the threads' writes visible
    // here.
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sizes[size_t(i)], 4u);
        // Equal pointers show that all threads were given the same loaded block.
        EXPECT_EQ(found[size_t(i)], found[0]);
    }
    ASSERT_NE(found[0], nullptr);
    // Id 7 is last in the file, position 3, but third after sorting (2, 4, 7, 9), so the number is
    // the file position and not the sorted index.
    EXPECT_EQ(found[0]->order, 3); // loaded and numbered once
}
