// Test entry: no error dialogs (a crash must end the run, not wait for a click), a watchdog that
// ends a program whose test case has hung, then GoogleTest.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The step that runs now and when it started (GetTickCount64 milliseconds; 0 = none).
std::atomic<ULONGLONG> g_case_start{0};
char g_case_name[512];
std::atomic<int> g_case_name_ready{0};

// A case may run this long before the watchdog ends the program (MAROVEL_TEST_CASE_LIMIT
// seconds; 0 turns the watchdog off). A device or window call that never comes back (a wait
// inside the graphics driver, a message no thread will answer) then fails the run with the
// case's name within a known time instead of holding the whole test run until its timeout.
ULONGLONG case_limit_ms()
{
    const char* text = std::getenv("MAROVEL_TEST_CASE_LIMIT");
    if (!text || !*text)
        return 600000;
    char* end = nullptr;
    const unsigned long seconds = std::strtoul(text, &end, 10);
    return (end && *end == 0) ? ULONGLONG(seconds) * 1000 : 600000;
}

DWORD WINAPI watch(void* limit_ms)
{
    const ULONGLONG limit = *static_cast<const ULONGLONG*>(limit_ms);
    for (;;) {
        Sleep(1000);
        const ULONGLONG start = g_case_start.load();
        if (start == 0 || GetTickCount64() - start < limit)
            continue;
        std::fprintf(stderr, "\nwatchdog: %s has run for more than %llu s; ending the program\n",
                     g_case_name_ready.load() ? g_case_name : "a test case", limit / 1000);
        std::fflush(stderr);
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 3);
    }
}

// Every step of the run restarts the clock under its name: a suite's set-up (the window and the
// device), each case, what follows a case (tear-downs) and the program's end.
void clock_step(const std::string& name)
{
    g_case_name_ready.store(0);
    std::snprintf(g_case_name, sizeof g_case_name, "%s", name.c_str());
    g_case_name_ready.store(1);
    g_case_start.store(GetTickCount64());
}

class CaseClock : public testing::EmptyTestEventListener {
    void OnTestSuiteStart(const testing::TestSuite& suite) override
    {
        clock_step(std::string(suite.name()) + " (set-up of the suite)");
    }
    void OnTestStart(const testing::TestInfo& info) override
    {
        clock_step(std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const testing::TestInfo& info) override
    {
        clock_step(std::string("what follows ") + info.test_suite_name() + "." + info.name());
    }
    // The objects that live until the program ends are destroyed after the last case: watched too.
    void OnTestProgramEnd(const testing::UnitTest&) override { clock_step("the end of the program"); }
};

} // namespace

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    static const ULONGLONG limit = case_limit_ms();
    if (limit > 0) {
        testing::UnitTest::GetInstance()->listeners().Append(new CaseClock);
        if (HANDLE thread = CreateThread(nullptr, 0, watch, const_cast<ULONGLONG*>(&limit), 0, nullptr))
            CloseHandle(thread);
    }
    return RUN_ALL_TESTS();
}
