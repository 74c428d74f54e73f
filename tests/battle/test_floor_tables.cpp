// The btRoom and btField tables: row choice by key, row checks and case-blind field lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <limits>

#include "tests/battle/floor_test_support.h"

using namespace tovel::stratum;

namespace {

// `tiles` doubles as a marker: it lets a test tell apart two rows that share an id.
roominf_t room_row(uint32_t id, int32_t tiles = 5)
{
    roominf_t r = default_room_info;
    r.id = id;
    r.tiles[0] = r.tiles[1] = tiles;
    return r;
}

// The copy stops at the size of the field. A shorter name ends in the zeros of the cleared row,
// but one that fills the field has no terminator, so readers must stop at the field's size.
fieldinf_t field_row(int32_t id, const char* name, double scenery, uint32_t flags = 0)
{
    fieldinf_t f{};
    f.id = id;
    std::memcpy(f.name, name, std::min(std::strlen(name), sizeof f.name));
    f.scenery = scenery;
    f.flags = flags;
    return f;
}

} // namespace

TEST(RoomTable, RowsByKey)
{
    floor_test::table_folder folder(L"room_table");
    floor_test::write_table<roominf_t>(folder.path(), L"btRoom",
                                       {room_row(20), room_row(7, 3), room_row(5), room_row(7, 4), room_row(1500)});
    xorshift128_t engine{1, 2, 3, 4};
    // Below 1000 a key takes the nearest row at or above it, so 8 gives 20. Past the last such row
    // it falls back to that row, so 30 and 999 give 20 too and never reach 1500. From 1000 up
    // there is no fallback: 1600 finds nothing.
    struct case_t {
        uint32_t key;
        int64_t id; // -1: none
    } cases[] = {{3, 5}, {5, 5}, {8, 20}, {30, 20}, {1500, 1500}, {1600, -1}, {999, 20}};
    for (const case_t& c : cases) {
        const roominf_t* r = pick_room_info(c.key, engine);
        if (c.id < 0)
            EXPECT_EQ(r, nullptr) << c.key;
        else
            ASSERT_TRUE(r && r->id == uint32_t(c.id)) << c.key;
    }
    // Two rows share key 7: the seed chooses, the same seed always the same.
    std::set<int32_t> seen;
    // Drawing changes an engine's state, so the two picks get separate engines with equal seeds.
    // Comparing pointers proves that the very same row was chosen, and `seen` shows that both rows
    // can be reached.
    for (uint32_t n = 1; n < 40; ++n) {
        xorshift128_t a{n, 2, 3, 4}, b{n, 2, 3, 4};
        const roominf_t* ra = pick_room_info(7, a);
        const roominf_t* rb = pick_room_info(7, b);
        ASSERT_TRUE(ra && ra == rb);
        seen.insert(ra->tiles[0]);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{3, 4}));
}

TEST(RoomTable, NoRowsBelowTheSplit)
{
    floor_test::table_folder folder(L"room_table_high");
    // The single row sits at 1000, on the upper side of the split, so key 3 has no candidate and
    // gives null.
    floor_test::write_table<roominf_t>(folder.path(), L"btRoom", {room_row(1000)});
    xorshift128_t engine{1, 2, 3, 4};
    EXPECT_EQ(pick_room_info(3, engine), nullptr);
}

TEST(RoomTable, HostileRowsStillBuildOrFail)
{
    // Every row below is checked before use: the build ends, with a floor or with false.
    roominf_t zero{};
    // Asks for 40 room cells in a span of 7; the check after the loop expects them cut to 4.
    roominf_t narrow = default_room_info;
    narrow.span_min[0] = narrow.span_max[0] = 7;
    narrow.room_cells[0] = 40;
    roominf_t reversed = default_room_info;
    reversed.room_count[0] = 12;
    reversed.room_count[1] = 2;
    reversed.span_min[1] = 30;
    reversed.span_max[1] = 8;
    roominf_t crowded = default_room_info;
    crowded.room_count[0] = crowded.room_count[1] = 500;
    roominf_t big_rooms = default_room_info;
    big_rooms.room_min[0] = big_rooms.room_min[1] = 3;
    big_rooms.room_max[0] = big_rooms.room_max[1] = 4;
    big_rooms.room_count[0] = big_rooms.room_count[1] = 1;
    roominf_t huge = default_room_info;
    // Multiplied as they stand, 100000 tiles and a span of 1 << 30 would be far beyond 32 bits, so
    // the limits must apply before any size is computed.
    huge.tiles[0] = huge.tiles[1] = 100000;
    huge.span_max[0] = 1 << 30;
    const roominf_t rows[] = {zero, narrow, reversed, crowded, big_rooms, huge};
    for (size_t i = 0; i < std::size(rows); ++i) {
        roominf_t row = rows[i];
        // Ids from 1000 up are not replaced by a neighbouring row, so the key below reaches
        // exactly this row.
        row.id = 1000 + uint32_t(i);
        floor_test::table_folder folder(L"room_table_hostile");
        floor_test::write_table<roominf_t>(folder.path(), L"btRoom", {row});
        for (uint32_t n = 0; n < 5; ++n) {
            holder_t holder;
            // Either result is accepted. When a floor is built, its width must lie between 1 and
            // 12 * 41 = 492.
            bool built = holder.request(xorshift128_t{n + 1, 5, 6, 7}, nullptr, nullptr, 0, row.id, nullptr);
            if (built) {
                EXPECT_GT(holder.floor()->width(), 0) << i;
                EXPECT_LE(holder.floor()->width(), 12 * 41) << i;
            }
        }
    }
    roominf_t checked = checked_room_info(narrow);
    EXPECT_EQ(checked.room_cells[0], 4);
    checked = checked_room_info(zero);
    // An all-zero row is raised to at least one tile and a smallest room of 1.
    EXPECT_EQ(checked.tiles[0], 1);
    EXPECT_EQ(checked.room_min[1], 1);
}

TEST(FieldTable, CaseBlindLookupsAndDefaults)
{
    floor_test::table_folder folder(L"field_table");
    // NaN in `scenery` marks a value the row does not set. The lookup fills it from the row with
    // id 1, while the row's own flags stay.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    floor_test::write_table<fieldinf_t>(folder.path(), L"btField",
                                        {field_row(3, "dungeon\\cave", nan, 0x10), field_row(1, "", 1.5),
                                         field_row(special_field_id, "zzz", 2.0),
                                         field_row(4, "ABCDEFGHIJKLMNOP", 4.0)});
    fieldinf_t f = find_field_info("DUNGEON\\Cave");
    EXPECT_EQ(f.id, 3);
    EXPECT_EQ(f.scenery, 1.5);
    EXPECT_EQ(f.flags, 0x10u);
    EXPECT_EQ(find_field_info(nullptr).id, 1);
    EXPECT_EQ(find_field_info("").id, 1);
    EXPECT_EQ(find_field_info("nowhere\\none").id, 1);
    // The special row is found by its id: its name is "zzz", which does not match the text asked
    // for.
    EXPECT_EQ(find_field_info(":").id, special_field_id);
    EXPECT_EQ(find_field_info("abcdefghijklmnop").id, 4);
    // One letter more than the stored name must not match, so the text asked for is not cut to the
    // field's length before comparing.
    EXPECT_EQ(find_field_info("abcdefghijklmnopq").id, 1);
    EXPECT_EQ(default_field_info().scenery, 1.5);
}

TEST(FieldTable, NoDefaultRowGivesZeros)
{
    floor_test::table_folder folder(L"field_table_bare");
    floor_test::write_table<fieldinf_t>(folder.path(), L"btField", {field_row(3, "A\\B", 1.0)});
    // With neither a match nor a row with id 1, the result is a zeroed row, so callers get a
    // usable value instead of a null pointer.
    fieldinf_t f = find_field_info("x");
    EXPECT_EQ(f.id, 0);
    EXPECT_EQ(f.scenery, 0.0);
}

TEST(FieldTable, DataPaths)
{
    // The split is at the last separator, and a doubled one counts as one: the folder keeps no
    // trailing backslash. Without a separator the folder is empty.
    auto [folder, name] = split_data_path("field\\sub\\\\cave");
    EXPECT_EQ(folder, "field\\sub");
    EXPECT_EQ(name, "cave");
    auto [none, whole] = split_data_path("cave");
    EXPECT_EQ(none, "");
    EXPECT_EQ(whole, "cave");
    EXPECT_STREQ(field_key_of_path("a\\b").c_str(), "a\\b");
    EXPECT_TRUE(field_key_of_path("").empty());
}
