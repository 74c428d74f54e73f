// The test programs' watchdog: a case that never comes back ends the program within the limit,
// with the case's name, instead of holding the test run until its timeout. The program runs
// itself with a one-second limit on a case that waits forever.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(Watchdog, CaseThatNeverReturns)
{
    const char* asked = std::getenv("MAROVEL_WATCHDOG_PROBE");
    if (!asked || std::string(asked) != "1")
        GTEST_SKIP() << "run only by the watchdog's own test";
    Sleep(INFINITE);
}

// Starts the command line in MAROVEL_WATCHDOG_LEAVE and hangs: the watchdog ends the program while
// what it started runs on (tests/tools/wine_run_test.sh).
TEST(Watchdog, CaseThatLeavesAProgramRunning)
{
    const char* asked = std::getenv("MAROVEL_WATCHDOG_PROBE");
    if (!asked || std::string(asked) != "leave")
        GTEST_SKIP() << "run only by the test of tools/wine-run.sh";
    wchar_t command[1024] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"MAROVEL_WATCHDOG_LEAVE", command, 1024), 0u);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::printf("started the program to leave behind\n");
    std::fflush(stdout);
    Sleep(INFINITE);
}

TEST(Watchdog, EndsAHungCaseWithItsName)
{
    wchar_t exe[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    SetEnvironmentVariableW(L"MAROVEL_TEST_CASE_LIMIT", L"1");
    SetEnvironmentVariableW(L"MAROVEL_WATCHDOG_PROBE", L"1");
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=Watchdog.CaseThatNeverReturns";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = write_end;
    si.hStdError = write_end;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(exe, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"MAROVEL_TEST_CASE_LIMIT", nullptr);
    SetEnvironmentVariableW(L"MAROVEL_WATCHDOG_PROBE", nullptr);
    CloseHandle(write_end);
    ASSERT_TRUE(started);
    std::string output;
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(read_end);
    // The pipe closes when the program ends; a loaded machine gets a wide margin.
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(code, 3u);
    EXPECT_NE(output.find("watchdog: Watchdog.CaseThatNeverReturns has run for more than 1 s"), std::string::npos)
        << output;
}

}  // namespace
