// The camp in the running game on the demo data: "trial" takes the left road to the hill camp,
// whose save point is followed by the camp (kind 1); its Save command ends the camp ("Result" 1),
// the scenario opens the save menu and slot 2 is written. Keys only, as a player without a mouse.
#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "menus/save/save_slots.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/game_start.h"
#include "tests/menus/toplevel/window/trial_start.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using marovel::test::game_log;
using marovel::test::log_has;
using marovel::test::press_until;
using marovel::test::send_key;
using marovel::test::wait_for;

// The camp's menus read the keys once a frame: a key is held long enough for a slow frame to see
// it down, then released for a pause.
void key(WORD vk, DWORD pause = 1000)
{
    INPUT in[2]{};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = vk;
        in[i].ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(1, &in[0], sizeof(INPUT));
    Sleep(300);
    SendInput(1, &in[1], sizeof(INPUT));
    Sleep(pause);
}

// Return, one press at a time with a long look at the log after each, until the text shows: no
// press may reach the screen that follows (a page shown in full takes one press).
bool return_until(const wchar_t* text, int presses = 12)
{
    for (int i = 0; i < presses; ++i) {
        if (log_has(text))
            return true;
        key(VK_RETURN, 0);
        for (int t = 0; t < 60 && !log_has(text); ++t)
            Sleep(100);
    }
    return log_has(text);
}

// The game log's last lines, for a failure's message.
std::string tail_of_log()
{
    const std::wstring log = game_log();
    const std::wstring tail = log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
    return std::string(tail.begin(), tail.end());
}

TEST(CampGameWindow, HillCampSavesIntoSlotTwo)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    std::error_code ignored;
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        fs::remove(fs::path(SaveSlotFilePath(slot, L".dat")), ignored);
        fs::remove(fs::path(SaveSlotFilePath(slot, L".bmp")), ignored);
    }
    const std::wstring data = SaveSlotFilePath(2, L".dat");

    const std::wstring folder = marovel::test::game_folder_with(L"camp_game_window", L"demo");
    marovel::test::GameProcess game;
    ASSERT_TRUE(game.start(folder));
    const char* failed = "";
    HWND window = marovel::test::pass_first_start(game.pi.dwProcessId, &failed);
    ASSERT_NE(window, nullptr) << failed;
    SetForegroundWindow(window);
    ASSERT_TRUE(trial_test::reach_first_page()) << "the scenario did not start";
    // The choice's first row is the left road.
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: choice"));
    Sleep(1500);
    ASSERT_TRUE(return_until(L"trial: chose 0")) << "the left road was not taken";
    // The left road's page in full before the one press that leads on to the camp.
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: page 5 crossroads"); }, 30));
    Sleep(4000);
    ASSERT_TRUE(return_until(L"trial: camp")) << "the hill camp did not open";
    Sleep(3000);

    // The camp's commands: Belongings, Configuration, Save, Load, Back.
    key(VK_DOWN, 1500);
    key(VK_DOWN, 1500);
    key(VK_RETURN, 2000);
    ASSERT_TRUE(wait_for([] { return log_has(L"trial: camp result 1"); }, 30))
        << "Save did not end the camp; the log ends:\n" << tail_of_log();
    Sleep(4000);
    // The save menu (its keys come as window messages, so a short press): slot 2 is the third
    // card of the left column.
    for (WORD vk : {VK_DOWN, VK_DOWN, VK_RETURN}) {
        send_key(vk);
        Sleep(2500);
    }
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(data)); }, 30))
        << "slot 2 was not written; the log ends:\n" << tail_of_log();
    send_key(VK_RETURN); // the notice
    Sleep(2000);
    EXPECT_EQ(WaitForSingleObject(game.pi.hProcess, 0), WAIT_TIMEOUT) << "the game ended";
    const std::wstring log = game_log();
    EXPECT_EQ(log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
}

} // namespace
