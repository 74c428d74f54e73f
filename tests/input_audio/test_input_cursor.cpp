// The logical mouse cursor: the system pointer's client pixel mapped onto the logical screen the
// game area shows, the inside test, and the stamp that moves only when the cursor does.
#include "input_audio/input/input_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tovel::input_info;
using cursor_t = input_inf_t::cursor_t;

namespace {

// One row of the table: the pointer as the source would report it, then the logical position and
// inside flag expected for it. The rows give pointer_t the pixel first, then the game area's left,
// top, right and bottom, with right and bottom just past the last pixel.
struct map_case_t {
    const char* name;
    pointer_t pointer;
    float x, y;
    bool inside;
};

// A 1280 x 720 client shows the logical screen one to one; a 2760 x 1540 client letter-boxes it
// at twice the size from (100, 50); an empty game area leaves client pixels.
const map_case_t map_cases[] = {
    {"one to one, top left pixel", {0, 0, 0, 0, 1280, 720}, 0.5f, 0.5f, true},
    {"one to one, inner pixel", {10, 20, 0, 0, 1280, 720}, 10.5f, 20.5f, true},
    {"one to one, last pixel", {1279, 719, 0, 0, 1280, 720}, 1279.5f, 719.5f, true},
    {"one to one, right edge is outside", {1280, 100, 0, 0, 1280, 720}, 1280.5f, 100.5f, false},
    {"one to one, above the client", {5, -3, 0, 0, 1280, 720}, 5.5f, -2.5f, false},
    {"letter-boxed, first game pixel", {100, 50, 100, 50, 2660, 1490}, 0.25f, 0.25f, true},
    {"letter-boxed, centre", {1379, 769, 100, 50, 2660, 1490}, 639.75f, 359.75f, true},
    {"letter-boxed, last game pixel", {2659, 1489, 100, 50, 2660, 1490}, 1279.75f, 719.75f, true},
    {"letter-boxed, in the left bar", {99, 700, 100, 50, 2660, 1490}, -0.25f, 325.25f, false},
    {"letter-boxed, in the bottom bar", {700, 1490, 100, 50, 2660, 1490}, 300.25f, 720.25f, false},
    {"empty game area", {5, 6, 0, 0, 0, 0}, 5.5f, 6.5f, false},
    {"inverted game area", {5, 6, 10, 10, 0, 0}, 5.5f, 6.5f, false},
};

// Empty, since it only ties the rows to TEST_P; every row runs as a test of its own.
class CursorMap : public ::testing::TestWithParam<map_case_t> {};

TEST_P(CursorMap, ClientPixelToLogicalScreen)
{
    const auto& c = GetParam();
    // The expected values are pixel centres scaled to 1280 x 720. For the letter-boxed centre, x
    // is (1379 + 0.5 - 100) * 1280 / 2560 = 639.75 and y is (769 + 0.5 - 50) * 720 / 1440 =
    // 359.75.
    const auto at = map_pointer(c.pointer);
    EXPECT_FLOAT_EQ(at.x, c.x) << c.name;
    EXPECT_FLOAT_EQ(at.y, c.y) << c.name;
    EXPECT_EQ(at.inside, c.inside) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorMap, ::testing::ValuesIn(map_cases));

// The pointer the fake source hands out, and how often it was asked.
pointer_t fake_pointer{};
bool fake_has_window = true;
int fake_reads = 0;

// Fills in the pointer even when it answers false, so a cursor that ignored the answer would
// visibly move.
bool fake_source(pointer_t& out)
{
    ++fake_reads;
    out = fake_pointer;
    return fake_has_window;
}

class CursorUpdate : public ::testing::Test {
protected:
    // The fake's variables are globals that outlive a test, so each one starts by resetting them.
    // The cursor needs no reset: gtest builds a new fixture object for every test.
    void SetUp() override
    {
        fake_pointer = {10, 20, 0, 0, 1280, 720};
        fake_has_window = true;
        fake_reads = 0;
        set_pointer_source(&fake_source);
    }
    // Takes the fake out again so that tests outside this fixture do not read through it.
    void TearDown() override { set_pointer_source(nullptr); }
    cursor_t cursor;
};

TEST(CursorRecord, StartsWithNoPositionAndNothingToRead)
{
    cursor_t cursor;
    // NaN stands for no position yet; it is unequal even to itself, so EXPECT_EQ could not check
    // it.
    EXPECT_TRUE(std::isnan(cursor.x));
    EXPECT_TRUE(std::isnan(cursor.y));
    EXPECT_FALSE(cursor.inside);
    EXPECT_EQ(cursor.stamp, cursor.read_stamp);
}

TEST_F(CursorUpdate, FramePassMovesThePositionAndTheStampButLeavesItUnread)
{
    cursor.update(0);
    EXPECT_EQ(fake_reads, 1);
    EXPECT_FLOAT_EQ(cursor.x, 10.5f);
    EXPECT_FLOAT_EQ(cursor.y, 20.5f);
    EXPECT_TRUE(cursor.inside);
    EXPECT_EQ(cursor.stamp, 1);
    // update(0) leaves read_stamp alone; the tests below use update(-1) for the read that catches
    // it up.
    EXPECT_EQ(cursor.read_stamp, 0);
}

TEST_F(CursorUpdate, UnchangedPositionKeepsTheStamp)
{
    cursor.update(0);
    const auto stamp = cursor.stamp;
    cursor.update(0);
    cursor.update(0);
    EXPECT_EQ(cursor.stamp, stamp);
    fake_pointer.x = 11;
    cursor.update(0);
    // Four updates but one move after the first, so the stamp rises by exactly one.
    EXPECT_EQ(cursor.stamp, stamp + 1);
    EXPECT_FLOAT_EQ(cursor.x, 11.5f);
}

TEST_F(CursorUpdate, LeavingTheGameAreaMovesTheStamp)
{
    fake_pointer = {1279, 100, 0, 0, 1280, 720};
    cursor.update(0);
    const auto stamp = cursor.stamp;
    // From the last pixel inside to the first one outside: position and inside flag change
    // together, yet the stamp moves once.
    fake_pointer.x = 1280;
    cursor.update(0);
    EXPECT_FALSE(cursor.inside);
    EXPECT_EQ(cursor.stamp, stamp + 1);
}

TEST_F(CursorUpdate, RegistryReadMarksTheStampAsSeen)
{
    cursor.update(0);
    // Without a gap between the stamps here, the equality after update(-1) would prove nothing.
    ASSERT_NE(cursor.stamp, cursor.read_stamp);
    cursor.update(-1);
    EXPECT_EQ(cursor.read_stamp, cursor.stamp);
    fake_pointer.y = 30;
    // A read that itself finds a new position must move the stamp and mark it as seen in the same
    // call.
    cursor.update(-1);
    EXPECT_FLOAT_EQ(cursor.y, 30.5f);
    EXPECT_EQ(cursor.read_stamp, cursor.stamp);
}

TEST_F(CursorUpdate, NoWindowOrNoSourceKeepsThePlace)
{
    cursor.update(0);
    const auto stamp = cursor.stamp;
    fake_has_window = false;
    // Had the refused answer been used, x would become 500.5.
    fake_pointer.x = 500;
    cursor.update(0);
    EXPECT_FLOAT_EQ(cursor.x, 10.5f);
    EXPECT_EQ(cursor.stamp, stamp);

    set_pointer_source(nullptr);
    // The fake would answer again, so the missing source is the only thing left that can hold the
    // cursor still; the unchanged fake_reads shows it was not asked.
    fake_has_window = true;
    const int reads = fake_reads;
    cursor.update(0);
    EXPECT_EQ(fake_reads, reads);
    EXPECT_FLOAT_EQ(cursor.x, 10.5f);

    cursor_t fresh;
    fresh.update(0);
    EXPECT_TRUE(std::isnan(fresh.x));
    EXPECT_EQ(fresh.stamp, 0);
}

TEST_F(CursorUpdate, StampWrapsToOne)
{
    // The fresh cursor's first position counts as a change, which would carry the stamp past the
    // largest int32. It goes on at 1 and not 0, the stamp of a cursor that has never had a
    // position.
    cursor.stamp = std::numeric_limits<std::int32_t>::max();
    cursor.update(0);
    EXPECT_EQ(cursor.stamp, 1);
}

} // namespace
