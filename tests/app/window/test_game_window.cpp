// The game program end to end: a fresh start answers its questions, opens the main window, runs
// frames, takes a screenshot, disguises itself and shuts down cleanly; a second start leaves the
// first one alone.
#include "app/frame_watch.h"
#include "app/main_window.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_start.h"
#include "tests/support/test_paths.h"
#include "locale/resource_ids.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using marovel::test::wait_for;

using marovel::test::find_dialog_with;
using marovel::test::find_process_window;
using marovel::test::press;

using Game = marovel::test::GameProcess;

// The title of the demo data's language files.
constexpr const wchar_t* kProductTitle = L"Marovel IV";

std::wstring game_folder() { return marovel::test::game_folder_with(L"game_window", L"demo"); }

void clear_settings()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
}

std::vector<std::wstring> files_in(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(folder), error))
        names.push_back(entry.path().wstring());
    return names;
}

size_t count_of(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::wstring> lines_of(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = text.empty() || text[0] != 0xFEFF ? 0 : 1;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// A running game keeps its log short: nothing is logged again and again, and every file it asks
// for at start-up is in the demo data, except the scenario scripts, which are not built yet.
void expect_quiet_log(const std::wstring& log)
{
    EXPECT_LT(log.size() * sizeof(wchar_t), 64u * 1024u) << "the log grows";
    std::map<std::wstring, int> seen;
    for (const std::wstring& line : lines_of(log))
        if (!line.empty())
            ++seen[line];
    for (const auto& [line, count] : seen)
        EXPECT_LE(count, 3) << "logged " << count << " times: " << std::string(line.begin(), line.end());
    const std::wstring missing = marovel::test::log_missing_files(log);
    EXPECT_TRUE(missing.empty()) << "missing from the demo data: " << fs::path(missing).string();
}

TEST(GameWindow, StartsRunsAndShutsDown)
{
    clear_settings();
    RegWriteDword(L"main", L"WindowDisguiseType", 3);
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    const std::wstring log_path = GetLogFilePath();
    const std::wstring shots = std::wstring(CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss"));
    std::error_code ignored;
    fs::remove_all(fs::path(shots), ignored);

    std::wstring folder = game_folder();
    Game game;
    ASSERT_TRUE(game.start(folder));
    DWORD pid = game.pi.dwProcessId;

    // First start: the network question (a message box), then the start-up dialog.
    HWND question = find_dialog_with(pid, IDNO);
    ASSERT_NE(question, nullptr) << "network question";
    press(question, IDNO);
    HWND startup = find_dialog_with(pid, IDC_TABS);
    ASSERT_NE(startup, nullptr) << "start-up dialog";
    ASSERT_TRUE(wait_for([&] { return IsWindowEnabled(GetDlgItem(startup, IDOK)) != FALSE; }));
    press(startup, IDOK);

    HWND window = nullptr;
    ASSERT_TRUE(wait_for([&] { return (window = find_process_window(pid, kMainWindowClass)) != nullptr; }));
    wchar_t title[64]{};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, kProductTitle);
    std::uint32_t safety = 0;
    EXPECT_TRUE(RegReadDword(L"main", L"SafetyQuit", &safety));
    EXPECT_EQ(safety, 1u);
    std::uint32_t network = 9;
    EXPECT_TRUE(RegReadDword(L"main", L"AutoUpdate", &network));
    EXPECT_EQ(network, 0u); // follows the network answer

    // Frames run: the screenshot command writes the presented picture under "ss".
    PostMessageW(window, WM_COMMAND, IDM_SCREENSHOT, 0);
    EXPECT_TRUE(wait_for([&] { return !files_in(shots).empty(); }, 30)) << "no screenshot";

    // Played by hand for longer: MAROVEL_GAME_SECONDS keeps the game running that long first.
    if (const char* seconds = std::getenv("MAROVEL_GAME_SECONDS"))
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(seconds)));

    // The scenario "trial" shows its title screen and then waits for the player: the log is quiet
    // from then on.
    EXPECT_TRUE(wait_for([&] {
        return marovel::test::read_utf16_file(log_path).find(L"trial: title top") != std::wstring::npos;
    }, 30)) << "the scenario did not start";

    // The log: byte-order mark, product line and the system report, and nothing repeated.
    std::wstring log = marovel::test::read_utf16_file(log_path);
    expect_quiet_log(log);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], 0xFEFF);
    EXPECT_NE(log.find(L"Product:"), std::wstring::npos);
    EXPECT_NE(log.find(L"[Information]"), std::wstring::npos);
    EXPECT_NE(log.find(L"[Direct3D]"), std::wstring::npos);
    // The device is made with a depth-stencil buffer, so the 3D field is drawn in depth order and
    // every clear of target, depth and stencil succeeds; the report names it once.
    EXPECT_EQ(count_of(log, L"Depth Buffer: "), 1u) << "the device has no depth buffer";

    // A second start finds the first window and leaves it and the log alone.
    auto log_size = fs::file_size(fs::path(log_path), ignored);
    Game second;
    ASSERT_TRUE(second.start(folder));
    EXPECT_TRUE(second.wait_exit(30000));
    EXPECT_EQ(fs::file_size(fs::path(log_path), ignored), log_size);
    EXPECT_TRUE(IsWindow(window));

    // Pointers in program messages from outside are ignored, never followed or freed.
    // Sent, so each has been handled when the call returns.
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(window, WM_USER + 17, 0, 0x12345678, SMTO_ABORTIFHUNG, 20000, &answer), 0);
    EXPECT_NE(SendMessageTimeoutW(window, WM_USER + 23, 0, 0x12345678, SMTO_ABORTIFHUNG, 20000, &answer), 0);
    // A wait asked for from outside is cut short: the longest wait is a few seconds, not 49 days.
    EXPECT_NE(SendMessageTimeoutW(window, WM_USER + 12, WPARAM(0xFFFFFFFF), 0, SMTO_NORMAL, 20000, &answer), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(WaitForSingleObject(game.pi.hProcess, 0), WAIT_TIMEOUT);

    // The version information dialog comes and goes with its OK button.
    PostMessageW(window, WM_COMMAND, IDM_ABOUT, 0);
    HWND about = find_dialog_with(pid, IDC_VERSION_TEXT);
    ASSERT_NE(about, nullptr) << "version dialog";
    wchar_t version[256]{};
    GetDlgItemTextW(about, IDC_VERSION_TEXT, version, 256);
    EXPECT_NE(std::wstring(version).find(L"Ver."), std::wstring::npos);
    press(about, IDOK);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(about); }, 20));

    // A failed display-mode switch asks whether to go on; resuming keeps the game running.
    PostMessageW(window, WM_USER + 19, 0, 0);
    HWND mode_error = find_dialog_with(pid, IDC_MODE_ERROR_RESUME);
    ASSERT_NE(mode_error, nullptr) << "display mode error dialog";
    EXPECT_NE(GetDlgItem(mode_error, IDC_SCREEN_FULL), nullptr);
    EXPECT_EQ(GetDlgItem(mode_error, IDC_MODE_ERROR_WINDOW), nullptr);
    press(mode_error, IDC_MODE_ERROR_RESUME);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(mode_error); }, 20));
    EXPECT_EQ(WaitForSingleObject(game.pi.hProcess, 0), WAIT_TIMEOUT);

    // A switch to full screen and back resets the device twice; each reset keeps the depth buffer.
    for (const wchar_t* changed : {L"Changed fullscreen mode", L"Changed windowed mode"}) {
        const std::string mode = changed[8] == L'f' ? "full screen" : "a window";
        const size_t depth_before = count_of(marovel::test::read_utf16_file(log_path), L"Depth Buffer: ");
        PostMessageW(window, WM_COMMAND, IDM_SWITCH_MODE, 0);
        EXPECT_TRUE(wait_for([&] {
            const std::wstring now = marovel::test::read_utf16_file(log_path);
            return count_of(now, L"Depth Buffer: ") > depth_before;
        }, 30)) << "no depth buffer after the switch to " << mode;
        const std::wstring now = marovel::test::read_utf16_file(log_path);
        const size_t last = now.rfind(changed);
        ASSERT_NE(last, std::wstring::npos) << "no switch to " << mode;
        EXPECT_NE(now.find(L"Depth Buffer: ", last), std::wstring::npos) << mode;
    }
    EXPECT_EQ(WaitForSingleObject(game.pi.hProcess, 0), WAIT_TIMEOUT);

    // F7 opens the settings dialog over the game; closing it returns to the game. Held open
    // longer than the message loop's watch allows, it is no stop: the dialog's own loop waits for
    // the player, and the log says nothing of a message loop that has not come round.
    PostMessageW(window, WM_COMMAND, IDM_SETTINGS_SYSTEM_INFO, 0);
    HWND settings = find_dialog_with(pid, IDC_TABS);
    ASSERT_NE(settings, nullptr) << "settings dialog";
    std::this_thread::sleep_for(std::chrono::milliseconds(kFrameWatchStill + 2000));
    EXPECT_EQ(marovel::test::read_utf16_file(log_path).find(L"has not come round"), std::wstring::npos)
        << "an open settings dialog was logged as a stopped message loop";
    PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(settings); }, 20));

    // The disguise hides the window (or blacks it out) and comes back after the question.
    PostMessageW(window, WM_COMMAND, IDM_DISGUISE, 0);
    EXPECT_TRUE(wait_for([&] {
        wchar_t t[64]{};
        GetWindowTextW(window, t, 64);
        return !IsWindowVisible(window) || t[0] == 0;
    }, 20));
    PostMessageW(window, WM_COMMAND, IDM_DISGUISE, 0);
    HWND ask = find_dialog_with(pid, IDC_DISGUISE_QUESTION);
    ASSERT_NE(ask, nullptr) << "return question";
    press(ask, IDYES);
    EXPECT_TRUE(wait_for([&] {
        wchar_t t[64]{};
        GetWindowTextW(window, t, 64);
        return IsWindowVisible(window) && wcscmp(t, kProductTitle) == 0;
    }, 20));

    // Exit from the window menu ends the program cleanly, without the quit question.
    PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
    ASSERT_TRUE(game.wait_exit(60000));
    safety = 1;
    EXPECT_TRUE(RegReadDword(L"main", L"SafetyQuit", &safety));
    EXPECT_EQ(safety, 0u);
    clear_settings();
}

// The player's "Do Not Play Movie" setting reaches the scenario as system flag 10 when the program
// starts: the trial's title reports its opening movie skipped, and again after the program is
// started anew; without the setting it plays.
TEST(GameWindow, MovieSkipSettingIsTheScenariosFlag10)
{
    clear_settings();
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    const std::wstring log_path = GetLogFilePath();
    const std::wstring folder = game_folder();
    struct run_t {
        std::uint32_t movie_skip;
        const wchar_t* expected;
    };
    bool first = true;
    for (const run_t& run : {run_t{1, L"trial: opening movie skipped"}, run_t{1, L"trial: opening movie skipped"},
                             run_t{0, L"trial: opening movie played"}}) {
        RegWriteDword(L"main", L"MovieSkip", run.movie_skip);
        Game game;
        ASSERT_TRUE(game.start(folder));
        const DWORD pid = game.pi.dwProcessId;
        HWND window = nullptr;
        if (first) {
            const char* failed = "";
            window = marovel::test::pass_first_start(pid, &failed);
            ASSERT_NE(window, nullptr) << failed;
            first = false;
        } else {
            // The questions of the first start are answered: only the start-up dialog comes.
            HWND startup = find_dialog_with(pid, IDC_TABS);
            ASSERT_NE(startup, nullptr) << "start-up dialog";
            ASSERT_TRUE(wait_for([&] { return IsWindowEnabled(GetDlgItem(startup, IDOK)) != FALSE; }));
            press(startup, IDOK);
            ASSERT_TRUE(wait_for([&] { return (window = find_process_window(pid, kMainWindowClass)) != nullptr; }));
        }
        EXPECT_TRUE(wait_for([&] {
            return marovel::test::read_utf16_file(log_path).find(L"trial: title top") != std::wstring::npos;
        }, 60)) << "the scenario did not start";
        const std::wstring log = marovel::test::read_utf16_file(log_path);
        EXPECT_NE(log.find(run.expected), std::wstring::npos)
            << "MovieSkip " << run.movie_skip << ": no \"" << std::string(run.expected, run.expected + wcslen(run.expected))
            << "\" in the log";
        PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
        ASSERT_TRUE(game.wait_exit(60000));
    }
    clear_settings();
}

} // namespace
