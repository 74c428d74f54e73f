// The window menu's Load and Save items as a player reads them in the running game over the demo
// data: the game opens its File popup and every popup under Load and Save as the window procedure
// meets them and writes each item's text and state; the lines are held by a text golden for a
// fresh home (every slot empty) and again after one Quick Save (the quick slot's date, time and
// caption). UPDATE_GOLDEN=1 writes the goldens.
#include "app/scene_state.h"
#include "app/test_start.h"
#include "menus/save/save_menu_items.h"
#include "menus/save/save_slots.h"
#include "tests/app/window/game_screen.h"
#include "tests/menus/toplevel/window/trial_start.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using marovel::test::wait_for;

// The game's window menu lines written since the log held `before` characters, one a line, with
// the fixed save time's text put as "SAVED-AT" (the date and time formats are the user's own).
std::wstring window_menu_lines(size_t before)
{
    const std::wstring log = marovel::test::game_log();
    const std::wstring saved_at = SaveTimeText(kTestStartSaveTime);
    std::wstring lines;
    const std::wstring head = L"Window menu: ";
    for (size_t at = log.find(head, before); at != std::wstring::npos; at = log.find(head, at + 1)) {
        const size_t end = log.find_first_of(L"\r\n", at);
        std::wstring line = log.substr(at + head.size(), end == std::wstring::npos ? std::wstring::npos : end - at - head.size());
        for (size_t t = line.find(saved_at); !saved_at.empty() && t != std::wstring::npos; t = line.find(saved_at))
            line.replace(t, saved_at.size(), L"SAVED-AT");
        lines += line + L"\n";
    }
    return lines;
}

std::string utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The game's lines against the text golden (a path under the source tree).
void expect_lines_golden(const std::wstring& lines, const wchar_t* golden)
{
    const std::string text = utf8(lines);
    const std::wstring path = marovel::test::source_path(golden);
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(fs::path(path), std::ios::binary) << text;
        return;
    }
    std::ifstream in{fs::path(path), std::ios::binary};
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(expected, text) << "the window menu's labels differ from " << utf8(golden);
}

// Asks the game for its window menu's lines.
std::wstring ask_window_menu()
{
    const size_t before = marovel::test::game_log().size();
    unsigned long answer = 0;
    EXPECT_TRUE(marovel::test::ask_game(kWindowMenuMessage, answer)) << "no answer";
    EXPECT_GT(answer, 0u) << "no window menu";
    std::wstring lines;
    wait_for([&] {
        lines = window_menu_lines(before);
        return size_t(std::count(lines.begin(), lines.end(), L'\n')) >= answer;
    }, 10);
    return lines;
}

} // namespace

TEST(WindowMenuLabels, TheLoadAndSaveItemsReadAsTheMenuGivesThem)
{
    trial_test::running_trial run;
    trial_test::prepare(run);
    marovel::test::remove_save_slots();
    const std::wstring folder = marovel::test::game_folder_with(L"window_menu_labels", L"demo");
    ASSERT_TRUE(run.game.start(folder, L"--test-start"));
    const char* failed = "";
    run.window = marovel::test::pass_first_start(run.game.pi.dwProcessId, &failed);
    ASSERT_NE(run.window, nullptr) << failed;
    SetForegroundWindow(run.window);
    ASSERT_TRUE(trial_test::reach_first_page());

    // A fresh home: every slot reads the empty slot's text, and only the Save items of the player's
    // slots can be chosen.
    const std::wstring fresh = ask_window_menu();
    EXPECT_NE(fresh.find(L"&File > &Load > Load Items &1 > No [grey]\n"), std::wstring::npos) << utf8(fresh);
    EXPECT_NE(fresh.find(L"&File > &Load > Load Items &Auto > &Suspend Data [grey]\n"), std::wstring::npos);
    expect_lines_golden(fresh, L"tests/app/window/golden/window_menu_fresh.txt");

    // One Quick Save at the crossroads' save point: its slot reads the save's date, time and caption
    // in both menus and is the default item there.
    ASSERT_TRUE(marovel::test::press_until(VK_RETURN, L"crossroads"));
    const std::wstring quick = SaveFileNumberPath(1);
    PostMessageW(run.window, WM_COMMAND, 41001, 0);
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(quick)); }, 30)) << "no quick save";
    ASSERT_TRUE(marovel::test::wait_frames(5));
    const std::wstring saved = ask_window_menu();
    EXPECT_NE(saved.find(L"SAVED-AT The crossroads [default]"), std::wstring::npos) << utf8(saved);
    expect_lines_golden(saved, L"tests/app/window/golden/window_menu_saved.txt");

    PostMessageW(run.window, WM_COMMAND, 41003, 0);
    run.game.wait_exit(30000);
}
