// The settings over the running game: the start-up dialog's screen page and the settings dialog
// opened with the window command store what the player changes, and the reset of a page removes
// its values again.
#include "app/main_window.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/dialogs_test_support.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_start.h"
#include "tests/support/test_paths.h"
#include "locale/resource_ids.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using dialogs_test::read_main;

using marovel::test::wait_for;

struct Search {
    DWORD pid;
    const wchar_t* class_name;
    int control;
    HWND found = nullptr;
};

bool matches(HWND window, const Search& s)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    return pid == s.pid && wcscmp(name, s.class_name) == 0 && IsWindowVisible(window) &&
           (s.control == 0 || GetDlgItem(window, s.control));
}

BOOL CALLBACK search_child(HWND window, LPARAM data)
{
    auto* s = reinterpret_cast<Search*>(data);
    if (matches(window, *s)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK search_top(HWND window, LPARAM data)
{
    auto* s = reinterpret_cast<Search*>(data);
    if (matches(window, *s)) {
        s->found = window;
        return FALSE;
    }
    EnumChildWindows(window, search_child, data);
    return s->found ? FALSE : TRUE;
}

// A window of the process (top level or child) of that class holding a control with that id.
HWND find_window(DWORD pid, const wchar_t* class_name, int control, int seconds = 60)
{
    HWND found = nullptr;
    wait_for([&] {
        Search s{pid, class_name, control};
        EnumWindows(search_top, reinterpret_cast<LPARAM>(&s));
        found = s.found;
        return found != nullptr;
    }, seconds);
    return found;
}

void post_click(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void clear_settings() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial"); }

using Game = marovel::test::GameProcess;

std::wstring game_folder() { return marovel::test::game_folder_with(L"dialogs_game", L"demo"); }

// Opens the settings dialog on a tab with its window command and returns its page.
HWND open_settings(DWORD pid, HWND window, int command, int page_control, HWND* dialog)
{
    PostMessageW(window, WM_COMMAND, command, 0);
    *dialog = find_window(pid, L"#32770", 1432, 30);
    if (!*dialog)
        return nullptr;
    return find_window(pid, L"#32770", page_control, 30);
}

TEST(SettingsOverTheGame, PagesStoreTheirValuesAndResetRemovesThem)
{
    clear_settings();
    Game game;
    ASSERT_TRUE(game.start(game_folder()));
    const DWORD pid = game.pi.dwProcessId;

    HWND question = find_window(pid, L"#32770", IDNO);
    ASSERT_NE(question, nullptr) << "network question";
    post_click(question, IDNO);

    // The start-up dialog's screen page writes a switch at once.
    HWND screen = find_window(pid, L"#32770", IDC_SCREEN_VSYNC);
    ASSERT_NE(screen, nullptr) << "screen page";
    SendDlgItemMessageW(screen, IDC_SCREEN_VSYNC, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(screen, WM_COMMAND, MAKEWPARAM(IDC_SCREEN_VSYNC, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(screen, IDC_SCREEN_VSYNC)));
    EXPECT_EQ(read_main(L"Vsync"), 0u);
    HWND startup = find_window(pid, L"#32770", IDC_CHANGE_LANGUAGE);
    ASSERT_NE(startup, nullptr) << "start-up dialog";
    ASSERT_TRUE(wait_for([&] { return IsWindowEnabled(GetDlgItem(startup, IDOK)) != FALSE; }));
    post_click(startup, IDOK);

    HWND window = find_window(pid, kMainWindowClass, 0);
    ASSERT_NE(window, nullptr) << "main window";

    // F8: the sound page; the music trackbar moves and the dialog closes with Esc.
    HWND dialog = nullptr;
    HWND page = open_settings(pid, window, 41012, 1236, &dialog);
    ASSERT_NE(page, nullptr) << "sound page";
    HWND trackbar = GetDlgItem(page, IDC_MUSIC_SLIDER);
    SendMessageW(trackbar, TBM_SETPOS, TRUE, 50);
    SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackbar));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_for([&] { return !IsWindow(dialog); }, 30));
    EXPECT_EQ(read_main(L"MusicVolume"), 50u);

    // F10: the other settings page; its reset asks, and Yes removes the values.
    page = open_settings(pid, window, 41014, 1216, &dialog);
    ASSERT_NE(page, nullptr) << "other settings page";
    SendDlgItemMessageW(page, IDC_OTHER_BATTLE_SKIP, BM_SETCHECK, BST_CHECKED, 0);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_for([&] { return !IsWindow(dialog); }, 30));
    EXPECT_EQ(read_main(L"BtlSkipEnable"), 1u);

    page = open_settings(pid, window, 41014, 1216, &dialog);
    ASSERT_NE(page, nullptr) << "other settings page again";
    post_click(page, IDC_OTHER_RESET);
    HWND confirm = find_window(pid, L"#32770", IDYES, 30);
    ASSERT_NE(confirm, nullptr) << "reset question";
    post_click(confirm, IDYES);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(confirm); }, 30));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_for([&] { return !IsWindow(dialog); }, 30));
    EXPECT_FALSE(RegSettingExists(L"main", L"BtlSkipEnable"));

    // Exit from the window menu leaves without the quit question.
    PostMessageW(window, WM_COMMAND, 41003, 0);
    EXPECT_TRUE(game.wait_exit(60000));
    clear_settings();
}

} // namespace
