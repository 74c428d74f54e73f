// The game program started by a test: a process of the built marovel_4.exe in a folder of its
// own, ended by the test or, when the test fails first, by the holder. Also the bounded wait the
// tests use while the game answers.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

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

// What the tests have read of the game's log so far (game_start.h reads it): a game that starts
// writes a new log, so each start forgets it.
struct kept_log_t {
    std::wstring path;
    std::wstring text;
    std::string head, tail; // the log's first bytes, and the last ones before `bytes`
    unsigned long long bytes = 0;
};
inline kept_log_t& kept_game_log()
{
    static kept_log_t kept;
    return kept;
}

struct GameProcess {
    PROCESS_INFORMATION pi{};

    // Starts "marovel_4.exe" of the folder with the folder as its working folder (or the one
    // given, as a shortcut or a command line elsewhere starts it); `arguments` follow the
    // program's name on its command line.
    bool start(const std::wstring& folder, const std::wstring& arguments = L"", const std::wstring& working = L"")
    {
        kept_game_log() = {};
        std::wstring exe = folder + L"\\marovel_4.exe";
        std::wstring command = L"\"" + exe + L"\"";
        if (!arguments.empty())
            command += L" " + arguments;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        return CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              working.empty() ? folder.c_str() : working.c_str(), &si,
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
