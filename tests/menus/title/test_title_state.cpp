// The title state: items made from records, the mouse, and the script functions.
#include "menus/title/bind_title.h"
#include "menus/title/title_names.h"
#include "menus/title/title_state.h"

#include "foundation/files/folders.h"
#include "script/script_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <windows.h>

using namespace tovel::title;

namespace {

// Stores a field low byte first, the order the records are read in. Offset plus four must lie
// inside the record, since nothing here checks it.
void put32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
}

// One definition record: a row of `count` 100 x 50 cells from (100, 100), 120 apart.
std::vector<uint8_t> row_record(int32_t id, int32_t count, int32_t first, int32_t second,
                                const char* picture = "sheet")
{
    // The zero fill ends the short names written below and gives the fields not set here the value
    // 0.
    std::vector<uint8_t> b(kDefinitionRecordSize, 0);
    put32(b, 0, id);
    // The picture's name has the 32 bytes up to offset 36, where the next name begins; a longer
    // one would run into it.
    std::memcpy(b.data() + 4, picture, std::strlen(picture));
    std::memcpy(b.data() + 36, "*", 1);
    std::memcpy(b.data() + 68, "*", 1);
    put32(b, 108, count);
    put32(b, 112, 1);
    put32(b, 116, count);
    put32(b, 120, 1);
    put32(b, 124, 100);
    put32(b, 128, 50);
    put32(b, 132, 120);
    put32(b, 140, 100);
    put32(b, 144, 100);
    // Where the picture part starts on its sheet. 700 is wider than the 512 pixels of the fake
    // sheet on purpose, so that wrapping can be tested.
    put32(b, 148, 700);
    std::memcpy(b.data() + 172, "*", 1);
    std::memcpy(b.data() + 204, "go", 2);
    // The first cell's value, which rises by one from cell to cell. The field after it is the
    // value for a right click, with -1 for none.
    put32(b, 236, first);
    put32(b, 240, second);
    put32(b, 244, -1);
    return b;
}

// Stands in for the real pictures. Each successful Load gives out a new handle, even for a name
// loaded before, and Release takes it off the list, so the size of live is the number of pictures
// still owned by items. The name "broken" gives the failing answer -1.
class FakePictures : public TitlePictures {
public:
    int Load(const std::string& name, int& width, int& height) override
    {
        if (name == "broken")
            return -1;
        width = 512;
        height = 256;
        live.insert(next);
        return next++;
    }
    void Release(int handle) override { live.erase(handle); }
    std::set<int> live;
    int next = 0;
};

class TitleStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTitleNames();
        SetTitlePictures(&pictures_);
        SetTitleScreenMap({1.0f, 0.0f, 0.0f});
        InitTitleState();
        // Set to 0 so that a test can tell a reported value from none; the rows here start at 10
        // or 20 where that matters.
        Script::SetVar("Result", 0);
    }
    void TearDown() override
    {
        // The state is destroyed while pictures_ is still installed, because its items release
        // their pictures through it.
        DestroyTitleState();
        SetTitlePictures(nullptr);
        ResetTitleNames();
    }
    // Adds a record as a page change does: items present before Begin are removed at End, so a
    // second call replaces what the first one made. No animations are passed.
    void add(const std::vector<uint8_t>& record)
    {
        BeginAddTitleItems();
        ASSERT_TRUE(AddTitleItemsFromData(record.data(), record.size(), nullptr, 0));
        EndAddTitleItems();
    }
    FakePictures pictures_;
};

}  // namespace

TEST_F(TitleStateTest, ItemsComeFromRecordsOnTheScreenMap)
{
    SetTitleScreenMap({0.5f, 40.0f, 0.0f});
    add(row_record(1, 3, 10, -1));
    TitleStateData& t = *TitleState();
    ASSERT_EQ(t.items.size(), 3u);
    // Cell 1 starts at 100 + 120 = 220, halved to 110 and moved by 40 to give 150. Its right side,
    // 320, becomes 200 in the same way.
    EXPECT_EQ(t.items[1]->rect.left, 40.0f + 220 * 0.5f);
    EXPECT_EQ(t.items[1]->hit.right, 40 + 160);
    EXPECT_EQ(t.items[0]->source[0].left, 188);  // 700 wrapped into 512
    EXPECT_EQ(t.items[2]->value, 12);
    EXPECT_EQ(t.items[0]->script, L"title");
    EXPECT_TRUE(t.items[0]->has_look(0));
    EXPECT_FALSE(t.items[0]->has_look(1));
    EXPECT_EQ(t.cursor.entries().size(), 3u);
    // The three items show one sheet, yet each holds a handle of its own and has to release it.
    EXPECT_EQ(pictures_.live.size(), 3u);
}

TEST_F(TitleStateTest, EndAddRemovesTheOlderItemsAndTheirPictures)
{
    add(row_record(1, 3, 10, -1));
    add(row_record(2, 1, 20, -1));
    ASSERT_EQ(TitleState()->items.size(), 1u);
    EXPECT_EQ(TitleState()->items[0]->id, 2);
    // One handle is left out of four: removing the three older items released theirs.
    EXPECT_EQ(pictures_.live.size(), 1u);
    DestroyTitleState();
    EXPECT_TRUE(pictures_.live.empty());
}

TEST_F(TitleStateTest, APictureThatFailsDropsItsItemAndKeepsTheOnesBefore)
{
    // Two records in one file. The first gives two items; the second asks for a picture that
    // cannot be loaded.
    std::vector<uint8_t> file = row_record(1, 2, 0, -1);
    std::vector<uint8_t> broken = row_record(2, 1, 5, -1, "broken");
    file.insert(file.end(), broken.begin(), broken.end());
    // The call answers false but does not roll back, so a caller that gets false may still find
    // new items in the list.
    EXPECT_FALSE(AddTitleItemsFromData(file.data(), file.size(), nullptr, 0));
    EXPECT_EQ(TitleState()->items.size(), 2u);
}

TEST_F(TitleStateTest, AnimationsFollowTheirItemId)
{
    // Two animations, for ids 1 and 9. Both cells of the row carry id 1, so each receives the
    // first, and the one for 9 goes to neither.
    std::vector<uint8_t> anim(kAnimationRecordSize * 2, 0);
    put32(anim, 0, 1);
    put32(anim, 20, kAnimMove);
    put32(anim, kAnimationRecordSize, 9);
    std::vector<uint8_t> def = row_record(1, 2, 0, -1);
    ASSERT_TRUE(AddTitleItemsFromData(def.data(), def.size(), anim.data(), anim.size()));
    EXPECT_EQ(TitleState()->items[0]->animations.size(), 1u);
    EXPECT_EQ(TitleState()->items[1]->animations.size(), 1u);
}

TEST_F(TitleStateTest, PressOnOneReleaseOnAnotherSelectsNothing)
{
    add(row_record(1, 2, 10, -1));
    TitleStateData& t = *TitleState();
    // Cell 0 covers x 100 to 200 and cell 1 covers x 220 to 320, both over y 100 to 150.
    TitleLeftDown(150, 120);
    EXPECT_EQ(t.pressed, 0);
    // While pressed only the pressed item can be hovered.
    TitleMouseMove(270, 120);
    EXPECT_EQ(t.hovered, -1);
    TitleMouseResult up = TitleLeftUp(270, 120);
    EXPECT_EQ(up.sound, nullptr);
    EXPECT_EQ(t.to_activate, -1);
    // Letting go ends the press first and then looks for the item under the pointer again, so cell
    // 1 is hovered although nothing was selected.
    EXPECT_EQ(t.hovered, 1);
    EXPECT_EQ(t.pressed, -1);
    EXPECT_EQ(Script::GetVar("Result"), 0);
}

TEST_F(TitleStateTest, ClickReportsTheValue)
{
    add(row_record(1, 2, 10, -1));
    TitleStateData& t = *TitleState();
    // On cell 1. Entering an item gives cursor shape 2 and a sound, moving within it stays silent,
    // and empty space gives shape 1.
    TitleMouseResult move = TitleMouseMove(270, 120);
    EXPECT_EQ(move.cursor_shape, 2);
    EXPECT_STREQ(move.sound, "se004");
    EXPECT_EQ(TitleMouseMove(275, 121).sound, nullptr);  // still on the same item
    EXPECT_EQ(TitleMouseMove(10, 10).cursor_shape, 1);
    TitleLeftDown(270, 120);
    // Press and release need not hit the same pixel, just the same item. The value reported is 10
    // + 1 = 11.
    TitleMouseResult up = TitleLeftUp(271, 121);
    EXPECT_STREQ(up.sound, "se001");
    EXPECT_EQ(t.to_activate, 1);
    EXPECT_EQ(t.drawn_pressed, 1);
    EXPECT_EQ(Script::GetVar("Result"), 11);
}

TEST_F(TitleStateTest, RightClickNeedsASecondValueAndActsOncePerPress)
{
    add(row_record(1, 1, 10, -1));
    EXPECT_EQ(TitleRightDown(150, 120).sound, nullptr);  // no second value: nothing
    EXPECT_EQ(TitleState()->to_activate, -1);
    // The refused press also counts as held, so the button is let go before the next attempt.
    TitleRightUp();
    add(row_record(2, 1, 10, 55));
    EXPECT_STREQ(TitleRightDown(150, 120).sound, "se002");
    EXPECT_EQ(Script::GetVar("Result"), 55);
    // Cleared so that the repeated press would show if it wrote 55 a second time.
    Script::SetVar("Result", 0);
    EXPECT_EQ(TitleRightDown(150, 120).sound, nullptr);  // held: once until released
    EXPECT_EQ(Script::GetVar("Result"), 0);
}

TEST_F(TitleStateTest, HoverTimeRestartsWhenTheHoverChanges)
{
    add(row_record(1, 2, 10, -1));
    TitleMouseMove(150, 120);
    AdvanceTitle(0.75);
    // 0.75 has an exact binary form, so comparing the doubles for equality is sound here.
    EXPECT_EQ(TitleState()->hover_time, 0.75);
    // One pixel further is still the same item and does not count as a change; going over to the
    // next item does, and sets the time back to 0.
    EXPECT_FALSE(TitleMouseMove(151, 120).hover_changed);
    EXPECT_TRUE(TitleMouseMove(270, 120).hover_changed);
    EXPECT_EQ(TitleState()->hover_time, 0.0);
}

// _AddTitleItem with an animation file: a missing one leaves the items still and the call answers
// true; one that is there but cannot be read fails the call with "Title: AddItem error.".
TEST_F(TitleStateTest, AnAnimationFileThatCannotBeReadFailsTheCall)
{
    namespace fs = std::filesystem;
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    const fs::path folder(marovel::test::scratch_folder(L"title_add_item"));
    fs::create_directories(folder / L"data");
    const std::vector<uint8_t> record = row_record(1, 2, 5, -1);
    // Both files hold the same definition record. The content of moves.dat plays no part: the
    // first call names a file that does not exist, and the second finds this one locked.
    for (const wchar_t* name : {L"items.dat", L"moves.dat"}) {
        std::ofstream out(folder / L"data" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    }
    // The bindings look the files up by bare name, so the program folder has to point at the
    // scratch folder before the first call.
    marovel::test::use_program_folder(folder.wstring() + L"\\");
    marovel::test::LogCapture log(L"title_add_item_log");
    lua_State* L = luaL_newstate();
    OpenTitleBindings(L);
    ASSERT_EQ(luaL_dostring(L, "return _AddTitleItem('items', -1, 'nothing')"), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    EXPECT_FALSE(log.contains(L"Title: AddItem error."));
    // Drops the first call's result, so that index -1 below can only be the answer of the second.
    lua_settop(L, 0);
    // Held open by another without sharing: it is there, and it cannot be read.
    const HANDLE held = CreateFileW((folder / L"data" / L"moves.dat").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // dostring itself still succeeds: the failure comes back as false and a log line, not as a Lua
    // error.
    ASSERT_EQ(luaL_dostring(L, "return _AddTitleItem('items', -1, 'moves')"), 0) << lua_tostring(L, -1);
    EXPECT_FALSE(lua_toboolean(L, -1));
    EXPECT_TRUE(log.contains(L"Title: AddItem error."));
    // The lock lasts until the handle is closed; an open handle would also keep the file from
    // being opened by a later run of the test.
    CloseHandle(held);
    lua_close(L);
    marovel::test::use_program_folder(L"");
}

TEST(TitleFileNames, OnlyTheFirstIntegerConversionIsReplaced)
{
    // The name is not treated as a full format string: "%s" and "%n" stay as text and take no
    // argument, and so does a second "%d". Width and zero padding do count, so "%5d" with 42 gives
    // three spaces and 42, while a lone "%" at the end is kept.
    struct Case { const char* name; int number; const char* expected; } cases[] = {
        {"gallery%03d", 7, "gallery007"}, {"g%d_%d", 12, "g12_%d"}, {"plain", 3, "plain"},
        {"%s%n%d", 1, "%s%n1"}, {"a%5d", 42, "a   42"}, {"100%", 2, "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTitleFileName(c.name, c.number), c.expected) << c.name;
}

TEST(TitleBindings, CheckArgumentsAndReachThePages)
{
    ResetTitleNames();
    lua_State* L = luaL_newstate();
    OpenTitleBindings(L);
    // One little-endian count: mode 0 has two pages, so two steps from page 1 go to 2 and back to
    // 1.
    uint8_t counts[4] = {2, 0, 0, 0};
    SetTitlePageData(counts, 4);
    ASSERT_EQ(luaL_dostring(L, "SetTitleMode(0) SetTitlePage(1) NextTitlePage() NextTitlePage() "
                               "return GetTitlePage(), GetTitleMode(), GetSave99Flag(5), CheckFlag('x')"),
              0)
        << lua_tostring(L, -1);
    // The four results lie on the stack in the order of the return list, from -4 for the page to
    // -1 for CheckFlag.
    EXPECT_EQ(lua_tonumber(L, -4), 1);
    EXPECT_EQ(lua_tonumber(L, -3), 0);
    EXPECT_EQ(lua_tonumber(L, -2), 0);
    // No names are loaded after the reset, so the lookup of 'x' finds nothing and answers false
    // without an error.
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_settop(L, 0);
    // An argument of the wrong type raises a Lua error, which dostring returns as a nonzero result
    // with the message on the stack; the message names the function called.
    EXPECT_NE(luaL_dostring(L, "SetTitleMode('x')"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("SetTitleMode"), std::string::npos);
    lua_close(L);
    ResetTitleNames();
}
