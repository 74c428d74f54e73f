// The battle tuning tables: load, typed reads with defaults, the marker check and the error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "data/btConfig.h"
#include "data/file_loading.h"
#include "data/level.h"
#include "data/values.h"
#include "tests/data/data_test_support.h"

using namespace data_test;
namespace cfg = tovel::config;

namespace {

// Ascending order matters: the position in this list is the checker number in the error lines, so
// 86 is checker0 and 103 is checker1. The last marker is 292, hence a complete table needs 293
// entries.
const std::vector<uint32_t> markers{86, 103, 108, 118, 128, 146, 156, 162, 166, 183,
                                    188, 195, 207, 226, 229, 234, 238, 249, 292};

// Both tables live for the whole process and load on first use. The fixture points the data folder
// at a scratch folder and unloads both tables before and after each test, so that a test reads the
// file it wrote itself.
class BtConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = marovel::test::scratch_folder(L"btconfig");
        tovel::data::set_data_folder(folder);
        cfg::btConfig().unload();
        cfg::btConfigL().unload();
    }
    void TearDown() override
    {
        cfg::btConfig().unload();
        cfg::btConfigL().unload();
        tovel::data::reset_data_folder();
    }
    // A btConfig of n entries: 0 everywhere, the markers in place, then the caller's changes.
    void write_config(const wchar_t* name, size_t n, const std::function<void(encoder_t&, size_t)>& put)
    {
        // The callback must append exactly one element per call, because an element's index is
        // simply its place in the array. It writes the markers itself too.
        encoder_t root = encoder_create_array(true);
        for (size_t i = 0; i < n; ++i)
            put(root, i);
        write_file(folder + L"\\" + name + L".dat", encoder_finish(root));
    }
    static bool is_marker(size_t i) { return std::find(markers.begin(), markers.end(), i) != markers.end(); }

    std::wstring folder;
};

} // namespace

TEST_F(BtConfig, ACompleteTableLoadsSilentlyAndConvertsOnRead)
{
    write_config(L"btConfig", 293, [](encoder_t& w, size_t i) {
        // Elements not named in this chain hold their own index, so an answer tells which entry it
        // was read from.
        if (is_marker(i))
            pack_uint(w, cfg::config_marker);
        else if (i == 6)
            pack_int(w, 70);
        else if (i == 12)
            tovel::data::pack_double(w, 0.25);
        else if (i == 14)
            tovel::data::pack_double(w, 0.1);
        else if (i == 15)
            pack_put_bool(w, true);
        else if (i == 16)
            tovel::data::pack_double(w, 1.7976931348623157e308); // the largest double, "no limit"
        else if (i == 17)
            pack_int(w, -5);
        else
            pack_int(w, int32_t(i));
    });
    log_capture log(folder);
    EXPECT_EQ(cfg::btConfig().size(), 293u);
    EXPECT_EQ(log.text(), L"");

    // The index is that of the variant's alternative. Entries 12 and 14 are both packed with
    // pack_double, yet 0.25 survives a round trip through float and 0.1 does not, so they end up
    // in different alternatives.
    const cfg::detail::base_configinf_t* quarter = cfg::btConfig().entry(12);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->index(), 3u); // held as float
    EXPECT_EQ(cfg::btConfig().entry(14)->index(), 4u); // 0.1 is held as double
    EXPECT_EQ(cfg::get_float(12, 9.0), 0.25);
    // 0.25 is truncated to 0. The default 9 is for entries without a value, not for values that
    // lose their fraction.
    EXPECT_EQ(cfg::get_int(12, 9), 0);
    EXPECT_EQ(cfg::get_float(14, 9.0), 0.1); // the double, not 0.1f widened
    EXPECT_EQ(cfg::get_int(15, 9), 1);
    EXPECT_EQ(cfg::get_float(15, 9.0), 1.0);
    // A double beyond the int range saturates. A bare cast would be undefined behaviour in C++.
    EXPECT_EQ(cfg::get_int(16, 9), INT32_MAX);
    EXPECT_EQ(cfg::get_float(16, 9.0), 1.7976931348623157e308);
    // 293 is the first index past the end, so both reads give the caller's default.
    EXPECT_EQ(cfg::get_float(293, 0.1), 0.1);
    EXPECT_EQ(cfg::get_int(293, 42), 42);
    EXPECT_EQ(tovel::data::level_cap(0), 70);
    EXPECT_EQ(tovel::data::level_cap(2), 0x7FFF);
    EXPECT_EQ(tovel::data::level_cap(1), 8);
    // A bound that lies outside its range is clamped and reported.
    EXPECT_EQ(cfg::get_int_clamped(17, 1, 0, 10), 0);
    // Entry 17 holds -5, which the range 0 to 10 turns into 0. The default 1 plays no part, since
    // the entry exists.
    EXPECT_NE(log.text().find(L"battle\\btConfig(300): error: "), std::wstring::npos);
}

TEST_F(BtConfig, ShortTableReportsEveryMissingMarker)
{
    // Ten entries end well before the first marker at 86, so all the markers are absent.
    write_config(L"btConfig", 10, [](encoder_t& w, size_t i) { pack_int(w, int32_t(i)); });
    log_capture log(folder);
    // This first read triggers the load and with it the marker check. Index 9 is the last entry
    // and index 10 already gives the default.
    EXPECT_EQ(cfg::get_int(9, -1), 9);
    EXPECT_EQ(cfg::get_int(10, -1), -1);
    std::wstring expected;
    for (size_t k = 0; k < markers.size(); ++k)
        expected += L"battle\\btConfig(237): error: mismatch config id. #" + std::to_wstring(markers[k]) +
                    L" checker" + std::to_wstring(k) + L"\r\n";
    EXPECT_EQ(log.text(), expected);
    // Reading past the end reports nothing more, and the check runs once.
    cfg::get_int(500, 0);
    EXPECT_EQ(log.text(), expected);
}

TEST_F(BtConfig, WrongMarkerAndUnconvertibleElementsAreReported)
{
    write_config(L"btConfig", 293, [](encoder_t& w, size_t i) {
        // Two kinds of bad marker: 86 holds a readable but wrong number, while 103 holds nothing
        // that can be converted.
        if (i == 86)
            pack_int(w, 5);
        else if (i == 103)
            pack_put_null(w);
        else if (is_marker(i))
            pack_uint(w, cfg::config_marker);
        else if (i == 3)
            pack_put_null(w);
        else
            pack_int(w, 1);
    });
    log_capture log(folder);
    cfg::btConfig().ensure_loaded();
    // The order of the lines is part of the check. Elements that cannot be converted are reported
    // first, in index order, and the markers are compared after that. So 103 appears in both
    // passes, while 3, which is no marker, appears only in the first.
    EXPECT_EQ(log.text(), L"battle\\btConfig(213): error: unknown config type. 3:null\r\n"
                          L"battle\\btConfig(213): error: unknown config type. 103:null\r\n"
                          L"battle\\btConfig(235): error: mismatch config id. #86 checker0 is 5\r\n"
                          L"battle\\btConfig(106): error: btConfig irregular value\r\n"
                          L"battle\\btConfig(235): error: mismatch config id. #103 checker1 is {btConfig irregular value}\r\n");
    // The null element keeps its place in the table but has no value. Reading it gives the default
    // and logs a further line.
    EXPECT_EQ(cfg::get_int(3, 77), 77);
    EXPECT_NE(log.text().find(L"battle\\btConfig(121): error: btConfig irregular value\r\n"), std::wstring::npos);
}

TEST_F(BtConfig, RootThatIsNoArrayLeavesAnEmptyTable)
{
    encoder_t root = encoder_create_object(true);
    encoder_put_key(root, "a");
    pack_int(root, 1);
    write_file(folder + L"\\btConfig.dat", encoder_finish(root));
    log_capture log(folder);
    EXPECT_EQ(cfg::get_int(6, 100), 100);
    EXPECT_EQ(cfg::btConfig().size(), 0u);
    // Position 0 means this error opens the log. Whatever follows it is left open.
    EXPECT_EQ(log.text().find(L"tlib\\tdlDeserialize(88): error: deserialize. not array \"btConfig\"\r\n"), 0u);
}

TEST_F(BtConfig, MissingFileAnswersEveryDefault)
{
    log_capture log(folder);
    EXPECT_EQ(cfg::get_int(8, 100), 100);
    EXPECT_EQ(cfg::get_float(28, 0.1), 0.1);
    EXPECT_NE(log.text().find(L"not array"), std::wstring::npos);
    // Unloading lets the next read load the file again.
    write_config(L"btConfig", 9, [](encoder_t& w, size_t i) { pack_int(w, int32_t(i * 2)); });
    // The file exists by now, but the earlier attempt to load still counts, so the default remains
    // until the table is unloaded. After that, entry 8 reads as 8 * 2 = 16.
    EXPECT_EQ(cfg::get_int(8, 100), 100);
    cfg::unload_config();
    EXPECT_EQ(cfg::get_int(8, 100), 16);
}

TEST_F(BtConfig, SecondTableHasItsOwnMarker)
{
    // A four-entry table with its marker at index 2. Entry 3 holds 1.5 * 3 = 4.5, which reads as
    // 4.5f or, truncated, as 4.
    write_config(L"btConfigL", 4, [](encoder_t& w, size_t i) {
        if (i == 2)
            pack_uint(w, cfg::config_marker);
        else
            tovel::data::pack_double(w, 1.5 * double(i));
    });
    log_capture log(folder);
    cfg::ensure_config_l_loaded();
    EXPECT_EQ(log.text(), L"");
    EXPECT_EQ(cfg::get_float_l(3, 0.0f), 4.5f);
    EXPECT_EQ(cfg::get_int_l(3, 0), 4);
    // The game-data reset unloads btConfig only.
    cfg::unload_config();
    EXPECT_EQ(cfg::btConfigL().size(), 4u);
}

TEST(BtConfigValues, ConversionsAndPrinting)
{
    using cfg::detail::base_configinf_t;
    // The unsigned value keeps its bits, so 0xFFFFFFFF becomes -1 instead of saturating at
    // INT32_MAX as a large double does.
    EXPECT_EQ(cfg::value_to_int(base_configinf_t{uint32_t(0xFFFFFFFFu)}, 0), -1);
    // Truncation goes toward zero; rounding down would give -3.
    EXPECT_EQ(cfg::value_to_int(base_configinf_t{-2.9}, 0), -2);
    EXPECT_EQ(cfg::value_to_int(base_configinf_t{-1e300}, 0), INT32_MIN);
    EXPECT_EQ(cfg::value_to_double(base_configinf_t{int32_t(-3)}, 0.0), -3.0);
    // The float conversion overflows to negative infinity, unlike the int conversion, which stops
    // at INT32_MIN.
    EXPECT_EQ(cfg::value_to_float(base_configinf_t{-1e300}, 0.0f), -HUGE_VALF);
    EXPECT_EQ(cfg::config_value_to_uint(base_configinf_t{int32_t(-1)}), 0xFFFFFFFFu);
    EXPECT_EQ(cfg::config_value_to_uint(base_configinf_t{3.9f}), 3u);
    // This conversion takes no default, so an empty value can only be signalled by throwing.
    // Printing an empty value, by contrast, writes a placeholder text.
    EXPECT_THROW(cfg::config_value_to_uint(base_configinf_t{}), cfg::detail::monostate_exception);
    std::wostringstream s;
    cfg::print_config_value(s, base_configinf_t{0.25f});
    s << L' ';
    cfg::print_config_value(s, base_configinf_t{true});
    s << L' ';
    cfg::print_config_value(s, base_configinf_t{});
    EXPECT_EQ(s.str(), L"0.25 1 {btConfig irregular value}");
}
