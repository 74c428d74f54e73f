// The system menu: its rows and which are enabled (fixed when it opens), one at a time, the toggle
// rules with menus opened from it, and what each row does.
#include "menus/toplevel/system_menu.h"
#include "tests/menus/toplevel/toplevel_fixture.h"

#include "ui/menu2/menu2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using toplevel_test::g_sounds;

// The tests open the system menu, decide a row and look at the outcome: sounds, the number of open
// menus and the messages posted to the window. The fixture switches save, load and restart on
// before any menu opens, since the rows take their state at that moment. Posted messages aren't
// delivered by themselves here; where the menu's answer to one matters, the test hands it to
// `MsgProc`.
class SystemMenu : public toplevel_test::ToplevelTest {
protected:
    void SetUp() override
    {
        ToplevelTest::SetUp();
        SystemFlag(kSaveEnable) = 1;
        SystemFlag(kLoadEnable) = 1;
        SystemFlag(kRestartEnable) = 1;
    }
    // Needs an open menu. Fetch it anew after a menu closes or another opens, as the reference
    // belongs to the front menu of that moment.
    menu2::CMenu2& grid() { return *toplevel_menus().front()->grid(); }
    std::vector<int> values()
    {
        std::vector<int> out;
        for (std::int32_t row = 0; row < grid().GetItemCount(); ++row)
            out.push_back(grid().GetItem({0, row})->value.as_int(-1));
        return out;
    }
    // Decides the row with the keyboard's modifier state given.
    void choose(int row, bool modifier = false)
    {
        // SetCursor may report no move when the cursor is already on the row, so being there
        // counts as success too.
        ASSERT_TRUE(grid().SetCursor({0, row}, false) || grid().GetCursor().row == row);
        g_sounds.clear();
        toplevel_menus().front()->on_decide(grid(), true, nullptr, modifier);
    }
};

TEST_F(SystemMenu, RowsAndTheirCommands)
{
    ASSERT_TRUE(open_system_menu());
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Save", L"Load", L"To Fullscreen Mode", L"Settings",
                                                 L"Return to Title", L"Exit Game", L"Back"}));
    // The values are commands, not positions: Back is row 6 but has value 3. A disabled row gets 0
    // instead of its command, as the next test shows.
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 4, 5, 7, 8, 3}));
    EXPECT_EQ(grid().GetItem({0, 0})->colours[0], 0xFFFFFFFFu);
    EXPECT_TRUE(toplevel_menus().front()->layer() == 1);
}

TEST_F(SystemMenu, DisabledRowsAreGreyAndRefuse)
{
    SystemFlag(kSaveEnable) = 0;
    SystemFlag(kRestartEnable) = 0;
    open_system_menu();
    EXPECT_EQ(values(), (std::vector<int>{0, 2, 4, 5, 0, 8, 3}));
    EXPECT_EQ(grid().GetItem({0, 0})->colours[0], 0xFF808080u);
    // Switching the flag on again doesn't reach the open menu: row 0 keeps its value 0 and still
    // refuses.
    SystemFlag(kSaveEnable) = 1;
    choose(0);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003"})) << "enabled only when opened again";
    EXPECT_EQ(ToplevelMenuCount(), 1);
}

TEST_F(SystemMenu, OnlyOneOpensAndTheToggleFollowsTheLayer)
{
    EXPECT_TRUE(can_toggle_system_menu());
    EXPECT_TRUE(toggle_system_menu());
    EXPECT_FALSE(open_system_menu()) << "one at a time";
    EXPECT_EQ(ToplevelMenuCount(), 1);
    EXPECT_TRUE(can_toggle_system_menu()) << "only the system menu is open";
    push_toplevel_menu(std::make_shared<messagebox_t>(1, L"?", nullptr, MB_YESNO, nullptr));
    EXPECT_FALSE(can_toggle_system_menu()) << "a box opened from it still shows";
    close_all_toplevel_menus();
    EXPECT_TRUE(toggle_system_menu());
    // The toggle returns true for opening and for closing alike, so only the menu count tells
    // which one happened.
    EXPECT_TRUE(toggle_system_menu()) << "the toggle closes it";
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(SystemMenu, BackAndCancelClose)
{
    open_system_menu();
    choose(6);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se002"}));
    EXPECT_EQ(ToplevelMenuCount(), 0);
    open_system_menu();
    // The first half left its se002 in the list; without this the check would see both halves.
    g_sounds.clear();
    grid().FireSelect(false, nullptr, false);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se002"}));
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(SystemMenu, SettingsCloseEveryMenuFirst)
{
    open_system_menu();
    choose(3, true);
    EXPECT_EQ(ToplevelMenuCount(), 0);
    MSG m{};
    ASSERT_TRUE(posted(WM_COMMAND, &m));
    EXPECT_EQ(m.wParam, 41051u) << "with the modifier";
}

TEST_F(SystemMenu, TitleAndExitLeaveTheMenuToTheirSteps)
{
    open_system_menu();
    choose(4);
    MSG m{};
    ASSERT_TRUE(posted(WM_COMMAND, &m));
    EXPECT_EQ(m.wParam, 41002u);
    // Possible only because the title row left the menu open.
    choose(5);
    EXPECT_TRUE(posted(WM_CLOSE));
    EXPECT_EQ(ToplevelMenuCount(), 1);
    EXPECT_TRUE(g_sounds.empty()) << "the steps play their own sounds";
}

TEST_F(SystemMenu, TheScreenModeRowFollowsTheWindowMode)
{
    static bool windowed = true;
    // Set again because a static keeps its last value, false, when the test is repeated in one
    // run.
    windowed = true;
    toplevel_host_t host = toplevel_host();
    host.windowed = [] { return windowed; };
    InstallToplevelHost(host);
    open_system_menu();
    choose(2);
    MSG m{};
    ASSERT_TRUE(posted(WM_COMMAND, &m));
    EXPECT_EQ(m.wParam, 41004u);
    std::shared_ptr<toplevel_t> process = FindSystemMenuProcess();
    // A result other than 0 lets the window handle the command as well; 0, as in the next test,
    // means the menu consumed it.
    EXPECT_NE(process->MsgProc(window_, WM_COMMAND, 41004, 0), 0) << "the window switches the mode too";
    ASSERT_TRUE(posted(kToplevelModeMessage, &m));
    // The mode must change before the message is handed over, because the row takes its new text
    // while handling it.
    windowed = false;
    process->MsgProc(window_, kToplevelModeMessage, 0, 0);
    EXPECT_EQ(rows()[2], L"To Window Mode");
}

TEST_F(SystemMenu, ASettingsCommandFromTheWindowComesAgainWhenNoMenuIsLeft)
{
    open_system_menu();
    // Holding the pointer keeps the object alive while its own `MsgProc` closes the menu.
    std::shared_ptr<toplevel_t> process = FindSystemMenuProcess();
    EXPECT_EQ(process->MsgProc(window_, WM_COMMAND, 41012, 0), 0) << "consumed";
    EXPECT_EQ(ToplevelMenuCount(), 0);
    MSG m{};
    ASSERT_TRUE(posted(WM_COMMAND, &m));
    // The same command is posted again, so it reaches the window once no menu is there to consume
    // it.
    EXPECT_EQ(m.wParam, 41012u);
}

} // namespace
