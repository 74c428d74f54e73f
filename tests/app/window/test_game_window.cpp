// The game program end to end: a fresh start answers its questions, opens the main window, runs
// frames, takes a screenshot, disguises itself and shuts down cleanly; a second start leaves the
// first one alone.
#include "app/main_window.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_process.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using marovel::test::wait_for;

struct Finder {
    DWORD pid;
    const wchar_t* class_name;
    HWND found = nullptr;
};

BOOL CALLBACK find_window(HWND window, LPARAM data)
{
    auto* f = reinterpret_cast<Finder*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    if (pid == f->pid && wcscmp(name, f->class_name) == 0 && IsWindowVisible(window)) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND find_process_window(DWORD pid, const wchar_t* class_name)
{
    Finder f{pid, class_name};
    EnumWindows(find_window, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// A dialog of the process that holds a control with that id.
HWND find_dialog_with(DWORD pid, int control)
{
    HWND found = nullptr;
    wait_for([&] {
        HWND d = find_process_window(pid, L"#32770");
        if (d && GetDlgItem(d, control))
            found = d;
        return found != nullptr;
    }, 60);
    return found;
}

void press(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

using Game = marovel::test::GameProcess;

std::vector<char> read_bytes(const std::wstring& path)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::wstring utf16(const std::vector<char>& bytes)
{
    std::wstring text(bytes.size() / 2, L'\0');
    memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

std::wstring game_folder()
{
    std::wstring folder = marovel::test::scratch_folder(L"game_window");
    fs::copy_file(fs::path(marovel::test::build_path(L"app/marovel_4.exe")), fs::path(folder + L"\\marovel_4.exe"),
                  fs::copy_options::overwrite_existing);
    std::error_code ignored;
    fs::copy(fs::path(marovel::test::build_path(L"demo")), fs::path(folder), fs::copy_options::recursive |
             fs::copy_options::overwrite_existing, ignored);
    return folder;
}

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
    HWND startup = find_dialog_with(pid, 1270);
    ASSERT_NE(startup, nullptr) << "start-up dialog";
    ASSERT_TRUE(wait_for([&] { return IsWindowEnabled(GetDlgItem(startup, IDOK)) != FALSE; }));
    press(startup, IDOK);

    HWND window = nullptr;
    ASSERT_TRUE(wait_for([&] { return (window = find_process_window(pid, kMainWindowClass)) != nullptr; }));
    wchar_t title[64]{};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"marovel_4");
    std::uint32_t safety = 0;
    EXPECT_TRUE(RegReadDword(L"main", L"SafetyQuit", &safety));
    EXPECT_EQ(safety, 1u);
    std::uint32_t network = 9;
    EXPECT_TRUE(RegReadDword(L"main", L"AutoUpdate", &network));
    EXPECT_EQ(network, 0u); // follows the network answer

    // Frames run: the screenshot command writes the presented picture under "ss".
    PostMessageW(window, WM_COMMAND, 41005, 0);
    EXPECT_TRUE(wait_for([&] { return !files_in(shots).empty(); }, 30)) << "no screenshot";

    // The log: byte-order mark, product line and the system report.
    std::wstring log = utf16(read_bytes(log_path));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], 0xFEFF);
    EXPECT_NE(log.find(L"Product:"), std::wstring::npos);
    EXPECT_NE(log.find(L"[Information]"), std::wstring::npos);
    EXPECT_NE(log.find(L"[Direct3D]"), std::wstring::npos);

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
    PostMessageW(window, WM_COMMAND, 41029, 0);
    HWND about = find_dialog_with(pid, 1200);
    ASSERT_NE(about, nullptr) << "version dialog";
    wchar_t version[256]{};
    GetDlgItemTextW(about, 1200, version, 256);
    EXPECT_NE(std::wstring(version).find(L"Ver."), std::wstring::npos);
    press(about, IDOK);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(about); }, 20));

    // A failed display-mode switch asks whether to go on; resuming keeps the game running.
    PostMessageW(window, WM_USER + 19, 0, 0);
    HWND mode_error = find_dialog_with(pid, 1434);
    ASSERT_NE(mode_error, nullptr) << "display mode error dialog";
    EXPECT_NE(GetDlgItem(mode_error, 1272), nullptr);
    EXPECT_EQ(GetDlgItem(mode_error, 1311), nullptr);
    press(mode_error, 1434);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(mode_error); }, 20));
    EXPECT_EQ(WaitForSingleObject(game.pi.hProcess, 0), WAIT_TIMEOUT);

    // F7 opens the settings dialog over the game; closing it returns to the game.
    PostMessageW(window, WM_COMMAND, 41011, 0);
    HWND settings = find_dialog_with(pid, 1270);
    ASSERT_NE(settings, nullptr) << "settings dialog";
    PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(settings); }, 20));

    // The disguise hides the window (or blacks it out) and comes back after the question.
    PostMessageW(window, WM_COMMAND, 41027, 0);
    EXPECT_TRUE(wait_for([&] {
        wchar_t t[64]{};
        GetWindowTextW(window, t, 64);
        return !IsWindowVisible(window) || t[0] == 0;
    }, 20));
    PostMessageW(window, WM_COMMAND, 41027, 0);
    HWND ask = find_dialog_with(pid, 1298);
    ASSERT_NE(ask, nullptr) << "return question";
    press(ask, IDYES);
    EXPECT_TRUE(wait_for([&] {
        wchar_t t[64]{};
        GetWindowTextW(window, t, 64);
        return IsWindowVisible(window) && wcscmp(t, L"marovel_4") == 0;
    }, 20));

    // Closing ends the program cleanly.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(game.wait_exit(60000));
    safety = 1;
    EXPECT_TRUE(RegReadDword(L"main", L"SafetyQuit", &safety));
    EXPECT_EQ(safety, 0u);
    clear_settings();
}

} // namespace
