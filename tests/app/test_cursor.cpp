// The cursor table reader, the animation rows and the automatic glide.
#include "app/cursor.h"
#include "app/shell_globals.h"
#include "foundation/files/folders.h"
#include "tests/foundation/files_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds cursor table records byte by byte, lowest byte first, and checks what the parser, the
// image setting, the animation and the glide make of them or of plain numbers. The glide tests
// pass in a fake mouse, and the picture test reads real files from a test folder. The table and
// the shell settings are shared state, so tests that install a table reset both when done.
// CursorImage has to be set before SetCursorTable, since that call limits it to the table's size.
void put32(std::vector<std::uint8_t>& b, size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

// Lays out one record: the name in 16-bit units from byte 0, the kind at 64, the cell size at 96
// and 100, then 8 bytes per shape for hot spots from 104 and for frame count and interval from
// 232. Only shape 1 is filled, so its hot spot is at 112 and 116 and its frames are at 240 and
// 244; the other bytes stay zero.
std::vector<std::uint8_t> record(const wchar_t* name, std::int16_t kind, int cw, int ch)
{
    std::vector<std::uint8_t> b(kCursorRecordSize, 0);
    // Stops after 31 units so that the last of the 32 stays zero and ends the name.
    for (size_t i = 0; name[i] && i < 31; ++i) {
        b[2 * i] = std::uint8_t(name[i] & 0xFF);
        b[2 * i + 1] = std::uint8_t(name[i] >> 8);
    }
    b[64] = std::uint8_t(kind & 0xFF);
    b[65] = std::uint8_t(kind >> 8);
    put32(b, 96, cw);
    put32(b, 100, ch);
    put32(b, 104 + 8 * 1, 3);  // hot spot of shape 1
    put32(b, 108 + 8 * 1, 5);
    put32(b, 232 + 8 * 1, 3);  // frames of shape 1
    put32(b, 236 + 8 * 1, 100);
    return b;
}

TEST(CursorTable, RecordsAreRead)
{
    auto a = record(L"cursor_a", 0, 32, 48);
    auto b = record(L"sys", kSystemCursorKind, 16, 16);
    std::vector<std::uint8_t> file(a);
    file.insert(file.end(), b.begin(), b.end());
    file.resize(file.size() + 100); // a trailing partial record is ignored
    auto table = ParseCursorTable(file.data(), file.size());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].picture, L"cursor_a");
    EXPECT_EQ(table[0].cell_width, 32);
    EXPECT_EQ(table[0].cell_height, 48);
    EXPECT_EQ(table[0].hot_spot[1].x, 3);
    EXPECT_EQ(table[0].hot_spot[1].y, 5);
    EXPECT_EQ(table[0].frame_count[1], 3u);
    EXPECT_EQ(table[0].frame_interval_ms[1], 100u);
    EXPECT_EQ(table[1].kind, kSystemCursorKind);
}

TEST(CursorTable, NameWithoutTerminatorStopsAt32Units)
{
    // With every byte set to 'a' no unit of the name is zero, so only the field's length of 64
    // bytes can end it.
    std::vector<std::uint8_t> b(kCursorRecordSize, 'a');
    auto table = ParseCursorTable(b.data(), b.size());
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].picture.size(), 32u);
    EXPECT_TRUE(ParseCursorTable(b.data(), kCursorRecordSize - 1).empty());
    EXPECT_TRUE(ParseCursorTable(nullptr, 0).empty());
}

TEST(CursorTable, ImageSettingLimitedToTheTable)
{
    shell::reset_state();
    // Three records allow the indices 0 to 2, so 7 is brought down to 2.
    shell::settings().CursorImage = 7;
    auto a = record(L"a", 0, 8, 8);
    std::vector<std::uint8_t> file;
    for (int i = 0; i < 3; ++i)
        file.insert(file.end(), a.begin(), a.end());
    SetCursorTable(ParseCursorTable(file.data(), file.size()));
    EXPECT_EQ(shell::settings().CursorImage, 2u);
    ResetCursorState();
    shell::reset_state();
}

TEST(CursorAnimation, RowsByTime)
{
    // Each row lasts 100 ms: 0.19 s is still in row 1, 0.20 s begins row 2, and at 0.30 s the
    // three rows are used up and row 0 returns.
    const double times[] = {0.0, 0.09, 0.10, 0.19, 0.20, 0.29, 0.30};
    const int rows[] = {0, 0, 1, 1, 2, 2, 0};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(CursorAnimationRow(3, 100, times[i]), rows[i]) << times[i];
    EXPECT_EQ(CursorAnimationRow(1, 100, 5.0), 0);
}

// A fake mouse: move_mouse stores the position that read_mouse returns next, so the glide finds
// the pointer where it left it unless a test changes g_mouse in between.
POINT g_mouse{0, 0};
std::vector<POINT> g_moves;
POINT read_mouse() { return g_mouse; }
void move_mouse(POINT p) { g_mouse = p; g_moves.push_back(p); }

TEST(CursorGlide, PositionsTowardTheTarget)
{
    CursorGlide g;
    g.target_x = 100;
    g.target_y = 0;
    g_mouse = {0, 0};
    g_moves.clear();
    // With speed 4, a step of 1/60 s covers a quarter of the distance left: 100 / 4 gives 25, then
    // 75 / 4 more gives 43.75. The glide keeps the fraction in g.x, as a POINT holds whole pixels
    // only.
    MoveCursorToward(g, 1.0 / 60.0, true, 4, read_mouse, move_mouse);
    EXPECT_DOUBLE_EQ(g.x, 25.0);
    MoveCursorToward(g, 1.0 / 60.0, true, 4, read_mouse, move_mouse);
    EXPECT_DOUBLE_EQ(g.x, 43.75);
    // A quarter of the rest would never quite reach the target, so the glide has to finish by
    // itself, landing on 100 and setting target_x to -1. The limit of 40 steps keeps the loop from
    // hanging if it does not.
    for (int i = 0; i < 40 && g.target_x >= 0; ++i)
        MoveCursorToward(g, 1.0 / 60.0, true, 4, read_mouse, move_mouse);
    EXPECT_EQ(g_mouse.x, 100);
    EXPECT_EQ(g.target_x, -1);
}

TEST(CursorGlide, SecondUserMoveEndsTheGlide)
{
    CursorGlide g;
    g.target_x = 100;
    g.target_y = 100;
    g_mouse = {0, 0};
    MoveCursorToward(g, 1.0 / 60.0, true, 4, read_mouse, move_mouse);
    // One position the glide did not set is tolerated and the target stays; the second, at {1, 1},
    // ends the glide.
    g_mouse = {5, 70}; // the user moves the mouse
    MoveCursorToward(g, 1.0 / 60.0, true, 4, read_mouse, move_mouse);
    EXPECT_EQ(g.target_x, 100);
    g_mouse = {1, 1};
    MoveCursorToward(g, 1.0 / 60.0, true, 4, read_mouse, move_mouse);
    EXPECT_EQ(g.target_x, -1);
}

TEST(CursorGlide, OffCancels)
{
    CursorGlide g;
    g.target_x = 10;
    g.target_y = 10;
    MoveCursorToward(g, 1.0, false, 4, read_mouse, move_mouse);
    EXPECT_EQ(g.target_x, -1);
}

} // namespace

namespace {

TEST(CursorTable, SystemCursorImageLeavesTheSystemCursor)
{
    ResetCursorState();
    shell::reset_state();
    EXPECT_FALSE(CursorImageDrawn()); // no table
    auto picture = record(L"cursor_a", 0, 32, 32);
    auto system = record(L"sys", kSystemCursorKind, 16, 16);
    std::vector<std::uint8_t> file(picture);
    file.insert(file.end(), system.begin(), system.end());
    shell::settings().CursorImage = 0;
    SetCursorTable(ParseCursorTable(file.data(), file.size()));
    EXPECT_TRUE(CursorImageDrawn());
    // Image 1 is the record of the system kind, so nothing is drawn for it although the table is
    // filled. The table is installed again after the setting changes.
    shell::settings().CursorImage = 1;
    SetCursorTable(ParseCursorTable(file.data(), file.size()));
    EXPECT_FALSE(CursorImageDrawn());
    ResetCursorState();
    shell::reset_state();
}

} // namespace

namespace {

class CursorPicture : public files_test::FileLayerTest {};

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The picture's data path carries the language-folder marker; the hardware cursor reads the
// file the marker resolves to, the language's own variant first.
TEST_F(CursorPicture, ReadsTheVariantTheLanguageMarkerResolvesTo)
{
    use_folder(L"cursor_picture", L"lang_ja-JP");
    write(L"bmp\\cursor_blue.png", "plain");
    // The path is built once, before the Japanese file exists, and still holds the marker. The
    // same string can thus give "plain" first and "japanese" later, because the marker is resolved
    // at each read.
    const std::wstring path = CreateFileName(ReadFolderTable, kReadBitmap, L"cursor_blue");
    ASSERT_NE(path.find(kLocalizePoint), std::wstring::npos);
    EXPECT_EQ(text_of(ReadCursorPicture(path.c_str())), "plain");

    write(L"lang_ja-JP\\bmp\\cursor_blue.png", "japanese");
    EXPECT_EQ(text_of(ReadCursorPicture(path.c_str())), "japanese");

    // A missing file and a null path both give empty bytes.
    EXPECT_TRUE(ReadCursorPicture(CreateFileName(ReadFolderTable, kReadBitmap, L"cursor_none")).empty());
    EXPECT_TRUE(ReadCursorPicture(nullptr).empty());
}

} // namespace
