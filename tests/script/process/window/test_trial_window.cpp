// The demo scenario in the real game: "trial" runs from "top" on the demo data, Return reads the
// pages on, the choice shows its rows and the second row leads to its own page.
#include "app/main_window.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_start.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using marovel::test::wait_for;

void send_key(WORD vk)
{
    INPUT in[2]{};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = vk;
        in[i].ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(1, &in[0], sizeof(INPUT));
    Sleep(80);  // one poll sees the key down
    SendInput(1, &in[1], sizeof(INPUT));
}

std::wstring game_log() { return marovel::test::read_utf16_file(GetLogFilePath()); }

bool log_has(const wchar_t* text) { return game_log().find(text) != std::wstring::npos; }

// Presses the key until the log shows the text (a press can land while the page still reveals).
bool press_until(WORD vk, const wchar_t* text, int seconds = 30)
{
    return wait_for([&] {
        if (log_has(text))
            return true;
        send_key(vk);
        Sleep(300);
        return log_has(text);
    }, seconds);
}

} // namespace

TEST(TrialScene, PlaysFromTopThroughTheChoice)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    const std::wstring folder = marovel::test::game_folder_with(L"trial_window", L"demo");
    marovel::test::GameProcess game;
    ASSERT_TRUE(game.start(folder));
    const char* failed = "";
    HWND window = marovel::test::pass_first_start(game.pi.dwProcessId, &failed);
    ASSERT_NE(window, nullptr) << failed;
    SetForegroundWindow(window);

    const bool first = wait_for([] { return log_has(L"trial: page 1 top"); });
    DWORD_PTR answer = 0;
    const bool responding = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &answer) != 0;
    std::string windows;
    struct Walk {
        DWORD pid;
        std::string* out;
    } walk{game.pi.dwProcessId, &windows};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* k = reinterpret_cast<Walk*>(data);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == k->pid && IsWindowVisible(w)) {
                char name[64]{}, title[128]{};
                GetClassNameA(w, name, 64);
                GetWindowTextA(w, title, 128);
                *k->out += std::string(name) + " '" + title + "'; ";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    ASSERT_TRUE(first) << "the first page; the game " << (responding ? "responds" : "hangs") << "; windows: " << windows;
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 2 top"));
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 3 top"));
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 4 crossroads"));
    // The choice: down to the second row, then Return decides it.
    ASSERT_TRUE(press_until(VK_RETURN, L"trial: choice"));
    Sleep(500);
    send_key(VK_DOWN);
    Sleep(300);
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: chose 1"));
    EXPECT_TRUE(press_until(VK_RETURN, L"trial: page 6 crossroads"));
    const std::wstring log = game_log();
    EXPECT_EQ(log.find(L"SCRIPT"), std::wstring::npos) << "script errors in the log";
    PostMessageW(window, WM_CLOSE, 0, 0);
    game.wait_exit(30000);
}
