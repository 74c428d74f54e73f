// The test programs' watchdog: a case that never comes back ends the program within the limit,
// with the case's name, instead of holding the test run until its timeout. The program runs
// itself with a one-second limit on a case that waits forever.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/harness/self_run.h"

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
    const harness_test::self_run_t run = harness_test::run_self(
        L"Watchdog.CaseThatNeverReturns", {{L"MAROVEL_TEST_CASE_LIMIT", L"1"}, {L"MAROVEL_WATCHDOG_PROBE", L"1"}}, 60000);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.code, 3u);
    EXPECT_NE(run.output.find("watchdog: Watchdog.CaseThatNeverReturns has run for more than 1 s"), std::string::npos)
        << run.output;
}

}  // namespace
