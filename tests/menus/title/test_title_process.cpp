// The title process's window messages and update, with the system calls replaced.
#include "menus/title/title_me_menu.h"
#include "menus/title/title_names.h"
#include "menus/title/title_process.h"
#include "menus/title/title_state.h"

#include "engine/process/process.h"
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace tovel::title;

namespace {

struct Posted {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
std::vector<Posted> g_posted;
// The fake pointer position. SetUp's move_pointer writes it and its pointer call reads it, so a
// move made by the process is seen by its next message.
POINT g_pointer{0, 0};
std::vector<POINT> g_moves;

// Writes the value low byte first. The cast to unsigned makes the shifts well defined for negative
// values: -1 becomes four bytes of 0xFF. The vector must already reach at + 4.
void put32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
}

// A record of `count` cells in a row (100 x 50 from x0, 120 apart), values from first, no pictures.
std::vector<uint8_t> row(int32_t count, int32_t first, int32_t x0, int32_t y0)
{
    std::vector<uint8_t> b(kDefinitionRecordSize, 0);
    for (size_t at : {4u, 36u, 68u, 172u, 204u})
        b[at] = '*';
    put32(b, 108, count);
    put32(b, 112, 1);
    put32(b, 116, count);
    put32(b, 120, 1);
    put32(b, 124, 100);
    put32(b, 128, 50);
    put32(b, 132, 120);
    put32(b, 140, x0);
    put32(b, 144, y0);
    // Cells take consecutive values from here, so a row of 3 starting at 0 reports 0, 1 and 2.
    put32(b, 236, first);
    put32(b, 240, -1);
    put32(b, 244, -1);
    return b;
}

class TitleProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProcessList();
        ResetTitleNames();
        ResetMeMenu();
        ClearMeMenuKeyHeld();  // a key-up after the last me menu
        g_posted.clear();
        g_moves.clear();
        g_pointer = {0, 0};
        TitleSystem system;
        system.async_key_state = [](int) -> SHORT { return 0; };
        system.pointer = [](POINT& p) {
            p = g_pointer;
            return true;
        };
        system.move_pointer = [](POINT p) {
            g_pointer = p;
            g_moves.push_back(p);
        };
        system.post = [](UINT m, WPARAM w, LPARAM l) { g_posted.push_back({m, w, l}); };
        // The replacements go in before the state and the process are made, so that setting up
        // does not touch the real pointer or message queue.
        SetTitleSystem(system);
        // Scale 1 and no offset make record coordinates equal to pointer coordinates, which the
        // numbers in the tests rely on.
        SetTitleScreenMap({1.0f, 0.0f, 0.0f});
        InitTitleState();
        // Items 0 to 2 start at x 100, 220 and 340 and y 100. A single item with value 1002 at
        // (600, 600) follows as the target of the page key.
        std::vector<uint8_t> items = row(3, 0, 100, 100);
        std::vector<uint8_t> page = row(1, 1002, 600, 600);
        items.insert(items.end(), page.begin(), page.end());
        BeginAddTitleItems();
        ASSERT_TRUE(AddTitleItemsFromData(items.data(), items.size(), nullptr, 0));
        EndAddTitleItems();
        ExecTitle();
        ASSERT_TRUE(TitleProcessExists());
        // Cleared again after ExecTitle, so the counts in a test cover its own messages alone.
        g_posted.clear();
        g_moves.clear();
    }
    void TearDown() override
    {
        // The process goes first, while the title state it works on still exists.
        ReleaseTitleProcess();
        DestroyTitleState();
        ResetTitleSystem();
        SetTitleCommandLine(L"");
        ResetTitleNames();
        ResetProcessList();
    }
    // Calls the process directly, without a window or queue. Messages it posts are merely recorded
    // in g_posted, so a test that wants their effect has to send them itself.
    int send(UINT message, WPARAM wparam = 0) { return GetTopProcess()->MsgProc(nullptr, message, wparam, 0); }
};

}  // namespace

TEST_F(TitleProcessTest, PageDownMovesOntoThePageItemAndClicksIt)
{
    EXPECT_EQ(send(WM_KEYDOWN, VK_NEXT), 1);
    ASSERT_EQ(g_moves.size(), 1u);
    // The pointer goes to the middle of the item's width, 600 + 100 / 2 = 650, and to its last
    // row, 600 + 50 - 1 = 649.
    EXPECT_EQ(g_moves[0].x, 650);
    EXPECT_EQ(g_moves[0].y, 649);
    ASSERT_EQ(g_posted.size(), 2u);
    EXPECT_EQ(g_posted[0].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(g_posted[1].message, UINT(WM_LBUTTONUP));
}

TEST_F(TitleProcessTest, ArrowsMoveThePointerAndTheClickActivates)
{
    // Inside item 0. The right arrow leads to the middle of item 1, 220 + 50 = 270.
    g_pointer = {150, 120};
    send(WM_KEYDOWN, VK_RIGHT);
    ASSERT_EQ(g_moves.size(), 1u);
    EXPECT_EQ(g_moves[0].x, 270);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].message, UINT(WM_MOUSEMOVE));
    // The posted move was only recorded, so it is delivered here by hand; g_pointer already holds
    // the new place.
    EXPECT_EQ(send(WM_MOUSEMOVE), 0);
    EXPECT_EQ(TitleState()->hovered, 1);
    EXPECT_EQ(send(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(send(WM_LBUTTONUP), 0);
    EXPECT_EQ(TitleState()->to_activate, 1);
    EXPECT_EQ(Script::GetVar("Result"), 1);
}

TEST_F(TitleProcessTest, InputIsBlockedUntilEveryControlIsReleased)
{
    // Starts the block. While it lasts, messages answer 1 and change nothing, even with the
    // pointer on an item.
    ActiveMouse();
    g_pointer = {150, 120};
    EXPECT_EQ(send(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(TitleState()->pressed, -1);
    g_posted.clear();
    EXPECT_EQ(send(WM_KEYDOWN, VK_RETURN), 1);
    EXPECT_TRUE(g_posted.empty());
    // async_key_state reports 0 for any key, so this update finds nothing held and lifts the
    // block; the same button press then reaches item 0.
    GetTopProcess()->Update(0.016);  // nothing is held: the block ends
    EXPECT_EQ(send(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(TitleState()->pressed, 0);
}

TEST_F(TitleProcessTest, FullopenOnTheCommandLineUnlocksEveryEntryOnce)
{
    TitleNames().names = {"a", "b+c"};
    TitleNames().seen = {0, 0};
    SetTitleCommandLine(L"\"marovel_4.exe\" FullOpen");
    GetTopProcess()->Update(0.016);
    // The whole byte is set, whatever number of parts the entry has, unlike SetFullCompFlag, which
    // sets the bits of the real parts.
    EXPECT_EQ(TitleNames().seen, (std::vector<uint8_t>{0xFF, 0xFF}));
    // Clearing the bytes shows that a later update does not apply the command line again.
    TitleNames().seen = {0, 0};
    GetTopProcess()->Update(0.016);
    EXPECT_EQ(TitleNames().seen, (std::vector<uint8_t>{0, 0}));
}

TEST_F(TitleProcessTest, SecondExecKeepsTheProcess)
{
    CProcess* first = GetTopProcess();
    ExecTitle();
    EXPECT_EQ(GetTopProcess(), first);
    EXPECT_EQ(process_list().size(), 1u);
}

TEST_F(TitleProcessTest, PausedGameAndOpenChoicesKeepTheirKeys)
{
    TitleSystem system;
    system.pointer = [](POINT& p) {
        p = g_pointer;
        return true;
    };
    // Unlike the one in SetUp, this call leaves g_pointer alone, so both keys start from (150,
    // 120).
    system.move_pointer = [](POINT p) { g_moves.push_back(p); };
    system.post = [](UINT m, WPARAM w, LPARAM l) { g_posted.push_back({m, w, l}); };
    // An open choice keeps the down key for itself, while the right key still moves the title's
    // pointer.
    system.choice_open = [] { return true; };
    SetTitleSystem(system);
    g_pointer = {150, 120};
    send(WM_KEYDOWN, VK_DOWN);
    EXPECT_TRUE(g_moves.empty());
    send(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(g_moves.size(), 1u);

    // The changed set has to be installed again. While paused, the move answers 1 and the item
    // under the pointer is not hovered.
    system.paused = [] { return true; };
    SetTitleSystem(system);
    EXPECT_EQ(send(WM_MOUSEMOVE), 1);
    EXPECT_EQ(TitleState()->hovered, -1);
}

TEST_F(TitleProcessTest, TheScreenMapComesFromTheShell)
{
    TitleSystem system;
    system.screen_map = [](float& scale, float& x, float& y) {
        scale = 0.5f;
        x = 40.0f;
        y = 0.0f;
        return true;
    };
    SetTitleSystem(system);
    RefreshTitleScreenMap();
    EXPECT_EQ(GetTitleScreenMap().scale, 0.5f);
    EXPECT_EQ(GetTitleScreenMap().offset_x, 40.0f);
    // Without a screen_map call the refresh falls back to scale 1 instead of keeping the 0.5 from
    // before.
    ResetTitleSystem();
    RefreshTitleScreenMap();
    EXPECT_EQ(GetTitleScreenMap().scale, 1.0f);
}
