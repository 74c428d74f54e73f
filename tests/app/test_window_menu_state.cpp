// The window menu as it opens over the running game: the reading modes wait under an open list
// menu (the title's menu, a script's choice list), and every File item but Exit waits under a
// question box of the top-level layer.
#include "app/commands.h"
#include "app/shell_globals.h"
#include "engine/process/process.h"
#include "locale/resource_ids.h"
#include "script/script_flags.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/system_flags.h"
#include "tests/menus/toplevel/toplevel_fixture.h"
#include "ui/legacy/menu.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

namespace {

class WindowMenuState : public toplevel_test::ToplevelTest {
protected:
    void SetUp() override
    {
        ToplevelTest::SetUp();
        shell::reset_state();
        ResetScriptFlags();
        ResetProcessList();
        script_ = std::make_unique<CProcess>("Script");
        // The window menu's File and Options popups as the resource lays them out.
        file_ = CreatePopupMenu();
        AppendMenuW(file_, MF_POPUP, UINT_PTR(CreatePopupMenu()), L"&Load");
        AppendMenuW(file_, MF_POPUP, UINT_PTR(CreatePopupMenu()), L"&Save");
        AppendMenuW(file_, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(file_, MF_STRING, IDM_QUICK_LOAD, L"&Quick Load");
        AppendMenuW(file_, MF_STRING, IDM_QUICK_SAVE, L"Quic&k Save");
        AppendMenuW(file_, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(file_, MF_STRING, IDM_RETURN_TO_TITLE, L"Return to &Title");
        AppendMenuW(file_, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(file_, MF_STRING, IDM_EXIT, L"E&xit");
        options_ = CreatePopupMenu();
        AppendMenuW(options_, MF_STRING, IDM_FAST_FORWARD, L"&Fast Forward Mode");
        AppendMenuW(options_, MF_STRING, IDM_AUTO_FEED, L"&Automatic Feed Mode");
        AppendMenuW(options_, MF_STRING, IDM_RE_READING, L"&Re-Reading");
        bar_ = CreateMenu();
        AppendMenuW(bar_, MF_POPUP, UINT_PTR(file_), L"&File");
        AppendMenuW(bar_, MF_POPUP, UINT_PTR(options_), L"&Options");
        shell::state().windowed_style = true;
        shell::state().window_menu = bar_;
        // A page is in the backlog: re-reading has something to show.
        GetBacklog().records.push_back(std::make_unique<BacklogRecord>());
    }
    void TearDown() override
    {
        GetBacklog().records.clear();
        shell::state().window_menu = nullptr;
        DestroyMenu(bar_);
        script_.reset();
        ResetProcessList();
        ResetScriptFlags();
        shell::reset_state();
        ToplevelTest::TearDown();
    }
    bool enabled(HMENU popup, UINT item, UINT by)
    {
        return (GetMenuState(popup, item, by) & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    std::unique_ptr<CProcess> script_;
    HMENU bar_ = nullptr, file_ = nullptr, options_ = nullptr;
};

TEST_F(WindowMenuState, ReadingModesWaitUnderAnOpenListMenu)
{
    OnInitMenuPopup(nullptr, options_);
    for (UINT id : {IDM_FAST_FORWARD, IDM_AUTO_FEED, IDM_RE_READING})
        EXPECT_TRUE(enabled(options_, id, MF_BYCOMMAND)) << id;
    auto* menu = new CMenu;
    OnInitMenuPopup(nullptr, options_);
    for (UINT id : {IDM_FAST_FORWARD, IDM_AUTO_FEED, IDM_RE_READING})
        EXPECT_FALSE(enabled(options_, id, MF_BYCOMMAND)) << id;
    // A mode that is on can still be switched off.
    SystemFlag(kMsgSkipMode) = 1;
    OnInitMenuPopup(nullptr, options_);
    EXPECT_TRUE(enabled(options_, IDM_FAST_FORWARD, MF_BYCOMMAND));
    EXPECT_FALSE(enabled(options_, IDM_AUTO_FEED, MF_BYCOMMAND));
    delete menu;
}

TEST_F(WindowMenuState, FileItemsWaitUnderAQuestion)
{
    OnInitMenuPopup(nullptr, file_);
    EXPECT_TRUE(enabled(file_, 6, MF_BYPOSITION)) << "Return to Title";
    push_toplevel_menu(std::make_shared<messagebox_t>(0, L"Return to the title?", nullptr, MB_YESNO, nullptr));
    OnInitMenuPopup(nullptr, file_);
    for (UINT position : {0u, 1u, 3u, 4u, 6u})
        EXPECT_FALSE(enabled(file_, position, MF_BYPOSITION)) << position;
    EXPECT_TRUE(enabled(file_, 8, MF_BYPOSITION)) << "Exit";
}

} // namespace
