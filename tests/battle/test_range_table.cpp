// The range table: loading "btRange" (direct shapes, references, bad entries), the lookups by
// volume, companions and boosts, derived directions, the straight-line variant and the
// all-directions union.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/logic/range_table.h"
#include "battle/logic/rules_state.h"
#include "data/file_loading.h"
#include "data/info_records.h"
#include "tests/battle/battle_test_support.h"
#include "tests/data/data_test_support.h"
#include "tests/support/test_paths.h"

using namespace tovel::battle::logic;
using tovel::stratum::grid_point_t;

namespace {

using cells = std::vector<grid_point_t>;

range_table_t table_of(const std::string& json)
{
    std::vector<uint8_t> bytes = battle_test::encode_json_text(json);
    return decode_range_table(bytes.data(), bytes.size());
}

// A JSON source of the repository as text.
std::string source_text(const wchar_t* relative)
{
    std::ifstream in(std::filesystem::path(marovel::test::source_path(relative)), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How many report lines of the range table the log holds.
size_t range_reports(const std::wstring& log)
{
    size_t n = 0;
    for (size_t at = log.find(L"battle\\btRange("); at != std::wstring::npos; at = log.find(L"battle\\btRange(", at + 1))
        ++n;
    return n;
}

cells direction(const range_table_t& t, uint32_t id, uint32_t volume, int d, int variant = 0)
{
    cells out;
    return range_offsets_sorted(out, t.find(id, volume), variant, d);
}

// Installs a table as the rules' loaded one for the lookups that go through the state.
class RangeLookup : public ::testing::Test {
protected:
    void TearDown() override { reset_rules_state(); }
    void install(const std::string& json)
    {
        reset_rules_state();
        rules_state().ranges = std::make_unique<range_table_t>(table_of(json));
    }
    const rangeinf_t* lookup(uint32_t id, int32_t volume, const range_request_t* with = nullptr)
    {
        range_request_t r = with ? *with : range_request_t{};
        r.id = id;
        return find_range_offsets(r, volume);
    }
};

} // namespace

TEST(RangeTable, DirectionsAreDerivedByQuarterTurnsKeepingTheFootprint)
{
    range_table_t t = table_of(R"({"7": {"1": [0, [0,-1, 0,-2], [1,-1]], "2": [0, [0,-1, 0,-2], [1,-1]]}})");
    EXPECT_EQ(direction(t, 7, 1, 0), (cells{{0, -2}, {0, -1}}));
    EXPECT_EQ(direction(t, 7, 1, 2), (cells{{1, 0}, {2, 0}}));
    EXPECT_EQ(direction(t, 7, 1, 4), (cells{{0, 1}, {0, 2}}));
    EXPECT_EQ(direction(t, 7, 1, 6), (cells{{-2, 0}, {-1, 0}}));
    EXPECT_EQ(direction(t, 7, 1, 3), (cells{{1, 1}}));
    EXPECT_EQ(direction(t, 7, 2, 2), (cells{{2, 0}, {3, 0}}));
    EXPECT_EQ(direction(t, 7, 2, 4), (cells{{1, 2}, {1, 3}}));
    EXPECT_EQ(direction(t, 7, 1, 8), cells{});
    EXPECT_EQ(direction(t, 7, 1, 9), cells{});
}

TEST(RangeTable, MirroredDiagonalsStayInsideTheFootprint)
{
    range_table_t t = table_of(R"({"5": {"2": [2, [0,-1], [2,-1, 2,0]]}})");
    EXPECT_EQ(direction(t, 5, 2, 3), (cells{{2, 1}, {2, 2}}));
    EXPECT_EQ(direction(t, 5, 2, 7), (cells{{-1, -1}, {-1, 0}}));
    EXPECT_EQ(direction(t, 5, 2, 5), (cells{{-1, 1}, {-1, 2}}));
}

TEST(RangeTable, ShapesWithoutDirectionsIgnoreTheDirection)
{
    range_table_t t = table_of(R"({"3": {"1": [0, [1,2, 2,-2, 0,0]]}, "4": {"1": []}, "6": {"1": [9]}})");
    for (int d : {0, 3, 8})
        EXPECT_EQ(direction(t, 3, 1, d), (cells{{2, -2}, {0, 0}, {1, 2}}));
    // The straight-line variant drops the knight's move and keeps the diagonal.
    EXPECT_EQ(direction(t, 3, 1, 0, 1), (cells{{2, -2}, {0, 0}}));
    ASSERT_NE(t.find(4, 1), nullptr);
    EXPECT_EQ(t.find(4, 1)->flags, 0u);
    EXPECT_EQ(direction(t, 4, 1, 0), cells{});
    ASSERT_NE(t.find(6, 1), nullptr);
    EXPECT_EQ(t.find(6, 1)->flags, 9u);
    // An empty straight-line list holds the no-cell sentinel.
    EXPECT_EQ(direction(t, 4, 1, 0, 1), (cells{no_cell_offset}));
}

TEST(RangeTable, AllDirectionsIsTheSortedUnion)
{
    range_table_t t = table_of(R"({"1": {"1": [0, [0,-1], [1,-1]]}, "2": {"1": [0, [], []]}})");
    cells out;
    EXPECT_EQ(range_offsets_all_directions(out, t.find(1, 1), 0),
              (cells{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
    EXPECT_EQ(range_offsets_all_directions(out, t.find(2, 1), 0), cells{});
    EXPECT_EQ(range_offsets_all_directions(out, t.find(2, 1), 1), cells{});
    EXPECT_EQ(range_offsets_all_directions(out, nullptr, 0), cells{});
}

TEST(RangeTable, ReferencesShareOrStripTheTargetShape)
{
    range_table_t t = table_of(R"({
        "10": {"2": [10754, [0,0, 1,0, 0,1, 1,1, 2,0, -1,-1]]},
        "11": {"1": {"id": 10, "volume": 2, "option": 1}},
        "12": {"1": {"id": 11, "volume": 1, "option": 2}},
        "13": {"1": {"id": 99}},
        "14": {"1": {"id": 15}}, "15": {"1": {"id": 14}}
    })");
    const rangeinf_t* stripped = t.find(11, 1);
    ASSERT_NE(stripped, nullptr);
    EXPECT_EQ(direction(t, 11, 1, 0), (cells{{-1, -1}, {2, 0}}));
    EXPECT_EQ(stripped->flags, 0x2A02u & 0xFFFFFF02u);
    const rangeinf_t* chained = t.find(12, 1);
    ASSERT_NE(chained, nullptr);
    EXPECT_EQ(chained->offsets, stripped->offsets);
    EXPECT_EQ(chained->flags, 0x2A02u);
    // A missing target and a cycle are dropped.
    EXPECT_EQ(t.find(13, 1), nullptr);
    EXPECT_EQ(t.find(14, 1), nullptr);
    EXPECT_EQ(t.find(15, 1), nullptr);
}

TEST(RangeTable, BadEntriesAreSkippedAndTheRestLoads)
{
    std::wstring folder = marovel::test::scratch_folder(L"range_bad_entries");
    data_test::log_capture log(folder);
    range_table_t t = table_of(R"({"8": {"1": 7, "2": [0, [1,"x", 2,-1, 9]], "3": "t"}, "9": 5, " +8": {"4": [0, [1,1]]}})");
    EXPECT_EQ(t.find(8, 1), nullptr);
    EXPECT_EQ(t.find(8, 3), nullptr);
    EXPECT_EQ(direction(t, 8, 2, 0), (cells{{1, INT_MIN}, {2, -1}}));
    // A key is read like a number in text: leading blanks and a sign.
    EXPECT_NE(t.find(8, 4), nullptr);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_NE(log.text().find(L"battle\\btRange"), std::wstring::npos);

    EXPECT_TRUE(table_of(R"([1, 2])").empty());
    EXPECT_TRUE(decode_range_table(nullptr, 0).empty());
}

TEST(RangeTable, UnsetCoordinatesDoNotOverflowWhenTurned)
{
    range_table_t t = table_of(R"({"1": {"3": [0, [0,-2147483648], [0,0]]}})");
    // -INT_MIN does not fit: the turned coordinate stays at the far edge instead of wrapping.
    EXPECT_EQ(direction(t, 1, 3, 2), (cells{{INT_MAX, 0}}));
    EXPECT_EQ(direction(t, 1, 3, 4), (cells{{2, INT_MAX}}));
    EXPECT_EQ(clamped_add(INT_MIN, -5), INT_MIN);
    EXPECT_EQ(clamped_add(INT_MAX, 5), INT_MAX);
}

TEST_F(RangeLookup, TheLargestVolumeNotAboveTheAskedOne)
{
    install(R"({"1": {"1": [0, [0,-1]], "3": [0, [0,-3]]}})");
    EXPECT_EQ(lookup(1, 2)->volume, 1u);
    EXPECT_EQ(lookup(1, 3)->volume, 3u);
    EXPECT_EQ(lookup(1, 100)->volume, 3u);
    EXPECT_EQ(lookup(1, 0), nullptr);
    EXPECT_EQ(lookup(1, -4), nullptr);
    EXPECT_EQ(lookup(2, 1), nullptr);
}

TEST_F(RangeLookup, CompanionCountPicksTheShape)
{
    install(R"({"20": {"1": [65536, [0,-1]]}, "21": {"1": [0, [0,-2]]}, "22": {"1": [0, [0,-3]]}})");
    struct Case {
        int32_t companions;
        uint32_t id;
    } cases[] = {{0, 21}, {1, 20}, {2, 21}, {3, 22}, {4, 20}};
    for (const Case& c : cases) {
        rules_state().active_companion_count = [&] { return c.companions; };
        EXPECT_EQ(lookup(20, 1)->id, c.id) << c.companions;
    }
    // Near the top of the id space the companion step does not wrap to small ids.
    install(R"({"4294967295": {"1": [65536, [0,-1]]}, "0": {"1": [0, [0,-2]]}})");
    rules_state().active_companion_count = [] { return 2; };
    EXPECT_EQ(lookup(4294967295u, 1)->id, 4294967295u);
}

TEST_F(RangeLookup, BoostsTryTheHighestIdFirst)
{
    install(R"({"30": {"1": [4096, [0,-1]]}, "31": {"1": [0, [0,-2]]}, "32": {"1": [0, [0,-3]]}, "40": {"1": [0, [0,-9]]}})");
    tovel::info::passiveinf_t one{}, half{};
    one.value = 1.0f;
    half.value = 0.5f;
    range_request_t r;
    r.boosts[&one] = 2;
    EXPECT_EQ(lookup(30, 1, &r)->id, 32u);
    r.boosts.clear();
    r.boosts[&half] = 2;
    EXPECT_EQ(lookup(30, 1, &r)->id, 31u);
    r.boosts[&one] = 1000000; // far past the table's ids: the highest id in reach wins
    EXPECT_EQ(lookup(30, 1, &r)->id, 40u);
    r.boosts.clear();
    r.boosts[&one] = -3;
    EXPECT_EQ(lookup(30, 1, &r)->id, 30u);
    EXPECT_EQ(lookup(30, 1)->id, 30u);
}

// A table file with entries of every bad form (tests/battle/data/btRange_malformed.json): one
// report line each, and the good entries load beside them.
TEST(RangeTableFile, MalformedEntriesAreReportedOnceEachAndSkipped)
{
    std::wstring folder = marovel::test::scratch_folder(L"range_malformed");
    data_test::log_capture log(folder);
    data_test::write_file(folder + L"\\btRange.dat",
                          battle_test::encode_json_text(source_text(L"tests/battle/data/btRange_malformed.json")));
    tovel::data::set_data_folder(folder);
    reset_rules_state();
    const range_table_t& t = load_range_table();
    // A shape and a reference to it.
    ASSERT_NE(t.find(0x22000001, 1), nullptr);
    ASSERT_NE(t.find(0x22000031, 1), nullptr);
    EXPECT_EQ(t.find(0x22000031, 1)->offsets, t.find(0x22000001, 1)->offsets);
    // A missing target and a cycle of two.
    for (uint32_t id : {0x22000033u, 0x22000034u, 0x22000035u})
        EXPECT_EQ(t.find(id, 1), nullptr) << std::hex << id;
    // Of 0x22000040 only the list with odd cells loads.
    EXPECT_EQ(t.find(0x22000040, 1), nullptr);
    EXPECT_EQ(direction(t, 0x22000040, 2, 0), (cells{{1, INT_MIN}, {2, -1}}));
    EXPECT_EQ(t.find(0x22000040, 3), nullptr);
    EXPECT_EQ(t.size(), 3u);
    // The reference to nothing, the two of the cycle, volumes 1 and 3 of 0x22000040 and the
    // entry that is not an object.
    EXPECT_EQ(range_reports(log.text()), 6u) << log.text();
    reset_rules_state();
    tovel::data::reset_data_folder();
}

// The demo's table, read at every battle's start, loads without a report.
TEST(RangeTableFile, TheShippedTableIsClean)
{
    std::wstring folder = marovel::test::scratch_folder(L"range_shipped");
    data_test::log_capture log(folder);
    const range_table_t t = table_of(source_text(L"demo/battle/btRange.json"));
    EXPECT_GT(t.size(), 0u);
    EXPECT_EQ(range_reports(log.text()), 0u) << log.text();
}

TEST(RangeTableFile, MissingFileGivesAnEmptyTableAndALogLine)
{
    std::wstring folder = marovel::test::scratch_folder(L"range_missing");
    data_test::log_capture log(folder);
    tovel::data::set_data_folder(folder);
    reset_rules_state();
    EXPECT_TRUE(load_range_table().empty());
    EXPECT_NE(log.text().find(L"battle\\btRange"), std::wstring::npos);

    // After a reset the next lookup reads the file again.
    data_test::write_file(folder + L"\\btRange.dat", battle_test::encode_json_text(R"({"1": {"1": [0, [0,0]]}})"));
    EXPECT_TRUE(load_range_table().empty());
    reset_rules_state();
    cells out;
    EXPECT_EQ(range_cells_of_id(1, out, 0, 0), (cells{{0, 0}}));
    reset_rules_state();
    tovel::data::reset_data_folder();
}
