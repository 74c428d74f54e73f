// The game program started by a test: a process of the built marovel_4.exe in a folder of its
// own, ended by the test or, when the test fails first, by the holder. Also the bounded wait the
// tests use while the game answers, and the finding and pressing of its windows and dialogs.
#pragma once

#include <windows.h>

#include "app/main_window.h"
#include "tests/support/test_paths.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace marovel::test {

// Polls the condition every 50 ms; false when it did not hold within the seconds given.
inline bool wait_for(const std::function<bool()>& condition, int seconds = 60)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct WindowFinder {
    DWORD pid;
    const wchar_t* class_name;
    HWND found = nullptr;
};

inline BOOL CALLBACK find_window_of(HWND window, LPARAM data)
{
    auto* f = reinterpret_cast<WindowFinder*>(data);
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

// A visible top-level window of the process with that class name, or null.
inline HWND find_process_window(DWORD pid, const wchar_t* class_name)
{
    WindowFinder f{pid, class_name};
    EnumWindows(find_window_of, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// A dialog of the process that holds a control with that id; null when none came within a minute.
inline HWND find_dialog_with(DWORD pid, int control)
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

inline void press(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A UTF-16LE file (the game's log) as text, byte-order mark included; empty when it is missing.
inline std::wstring read_utf16_file(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text(bytes.size() / 2, L'\0');
    memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

// A fresh scratch folder holding the built program and a copy of a data folder of the build
// ("demo" as the tools make it, "release_data" as it ships).
inline std::wstring game_folder_with(const std::wstring& scratch, const std::wstring& data)
{
    namespace fs = std::filesystem;
    std::wstring folder = scratch_folder(scratch);
    fs::copy_file(fs::path(build_path(L"app/marovel_4.exe")), fs::path(folder + L"\\marovel_4.exe"),
                  fs::copy_options::overwrite_existing);
    std::error_code ignored;
    fs::copy(fs::path(build_path(data)), fs::path(folder), fs::copy_options::recursive |
             fs::copy_options::overwrite_existing, ignored);
    return folder;
}

// A first start with fresh settings: answers the network question with "no", presses the
// start-up dialog's start button once the archives are indexed, and returns the main window;
// null when a step did not come within a minute, with the step's name in `failed`.
inline HWND pass_first_start(DWORD pid, const char** failed)
{
    HWND question = find_dialog_with(pid, IDNO);
    if (!question)
        return *failed = "network question", nullptr;
    press(question, IDNO);
    HWND startup = find_dialog_with(pid, 1270);
    if (!startup)
        return *failed = "start-up dialog", nullptr;
    if (!wait_for([&] { return IsWindowEnabled(GetDlgItem(startup, IDOK)) != FALSE; }))
        return *failed = "start button enabled", nullptr;
    press(startup, IDOK);
    HWND window = nullptr;
    if (!wait_for([&] { return (window = find_process_window(pid, kMainWindowClass)) != nullptr; }))
        *failed = "main window";
    return window;
}

struct GameProcess {
    PROCESS_INFORMATION pi{};

    // Starts "marovel_4.exe" of the folder with the folder as its working folder.
    bool start(const std::wstring& folder)
    {
        std::wstring exe = folder + L"\\marovel_4.exe";
        std::wstring command = L"\"" + exe + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        return CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                              &pi) != FALSE;
    }
    bool wait_exit(DWORD ms) { return WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0; }
    ~GameProcess()
    {
        if (pi.hProcess) {
            if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
};

} // namespace marovel::test
