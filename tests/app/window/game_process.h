// The game program started by a test: a process of the built marovel_4.exe in a folder of its
// own, ended by the test or, when the test fails first, by the holder. Also the bounded wait the
// tests use while the game answers.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/test_paths.h"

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

// A scratch folder named name holding the built game program and the demo data, as a player's
// installation would: the data files only, without the build's own files beside them.
inline std::wstring prepare_game_folder(const std::wstring& name)
{
    namespace fs = std::filesystem;
    const std::wstring folder = scratch_folder(name);
    std::error_code error;
    fs::copy_file(fs::path(build_path(L"app/marovel_4.exe")), fs::path(folder + L"\\marovel_4.exe"),
                  fs::copy_options::overwrite_existing, error);
    const fs::path demo(build_path(L"demo"));
    for (fs::recursive_directory_iterator it(demo, error), end; !error && it != end; it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(demo);
        bool build_file = relative.extension() == L".cmake";
        for (const fs::path& part : relative)
            build_file = build_file || part == L"CMakeFiles";
        if (build_file) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        const fs::path target = fs::path(folder) / relative;
        std::error_code ignored;
        fs::create_directories(target.parent_path(), ignored);
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ignored);
    }
    return folder;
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
