// The watch over the message loop: a loop that stays away is logged once with where the main
// thread stands, and its coming round again is logged once.
#include "app/frame_watch.h"

#include "foundation/log/debug_log.h"
#include "tests/input_audio/log_text.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

size_t count_of(const std::string& text, const char* what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Stands still in a function of this program, so that its address is on the stack the watch reads.
__attribute__((noinline)) void stand_still(DWORD ms)
{
    Sleep(ms);
    asm volatile("" ::: "memory");
}

std::string waits_report()
{
    return "the steps it waits on\n";
}

TEST(FrameWatch, ALoopThatStaysAwayIsLoggedOnceWithWhereItStandsAndWhatItWaitsOn)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"frame_watch") + L"\\watch.log";
    ResetDebugLog(log_path.c_str());
    SetFrameWatchReport(&waits_report);
    StartFrameWatch(600);
    FrameWatchBeat(false);
    stand_still(1500);
    // The loop turns again, a beat every 20 ms, for two of the watch's looks (150 ms apart): it sees
    // the loop come round, and a loaded machine must hold the thread back for the whole still time
    // before it could take a turn for another stop.
    for (int i = 0; i < 16; ++i) {
        FrameWatchBeat(false);
        Sleep(20);
    }
    StopFrameWatch();
    SetFrameWatchReport(nullptr);
    const std::string log = marovel::test::ascii_log_text(log_path);
    ResetDebugLog();

    // What the game waits on, once for the one stop, told by the main thread as the loop came round.
    EXPECT_EQ(count_of(log, "main window: as the message loop came round after its stop, the game waits on:\n"
                            "the steps it waits on\n"),
              1u)
        << log;

    EXPECT_EQ(count_of(log, "main window: the message loop has not come round for "), 1u) << log;
    EXPECT_EQ(count_of(log, "main window: the message loop came round again after "), 1u) << log;
    // The addresses name this program's image.
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring image = path;
    image = image.substr(image.find_last_of(L'\\') + 1);
    const std::string name(image.begin(), image.end());
    EXPECT_NE(log.find(" " + name + "+0x"), std::string::npos) << log;
}

// The loop comes round and the watch ends at once (a game that ends right after a stop, or a
// loaded machine that lets the watch's thread look only after the end): the stop's end is told.
TEST(FrameWatch, AStopTheLoopEndsJustBeforeTheWatchEndsIsLoggedAsEnded)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"frame_watch") + L"\\ended.log";
    ResetDebugLog(log_path.c_str());
    StartFrameWatch(200);
    FrameWatchBeat(false);
    stand_still(1500);
    FrameWatchBeat(false);
    StopFrameWatch();
    const std::string log = marovel::test::ascii_log_text(log_path);
    ResetDebugLog();
    EXPECT_EQ(count_of(log, "main window: the message loop has not come round for "), 1u) << log;
    EXPECT_EQ(count_of(log, "main window: the message loop came round again after "), 1u) << log;
}

// The watch logs a stop after the loop's last beat (a loaded machine lets the watch look late, or
// the game ends while it stands still): what the game waits on is still told, once, as the watch
// ends on the main thread.
TEST(FrameWatch, AStopLoggedAfterTheLastBeatStillTellsWhatTheGameWaitsOn)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"frame_watch") + L"\\late.log";
    ResetDebugLog(log_path.c_str());
    SetFrameWatchReport(&waits_report);
    StartFrameWatch(200);
    FrameWatchBeat(false);
    stand_still(1500);
    StopFrameWatch();
    SetFrameWatchReport(nullptr);
    const std::string log = marovel::test::ascii_log_text(log_path);
    ResetDebugLog();
    EXPECT_EQ(count_of(log, "main window: the message loop has not come round for "), 1u) << log;
    EXPECT_EQ(count_of(log, "main window: as the message loop came round after its stop, the game waits on:\n"
                            "the steps it waits on\n"),
              1u)
        << log;
}

TEST(FrameWatch, ASlowTurnIsLoggedOnceAsItEndsWithWhereItStood)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"frame_watch") + L"\\slow.log";
    ResetDebugLog(log_path.c_str());
    StartFrameWatch(5000, 200);
    FrameWatchBeat(false);
    stand_still(900);
    // Quick turns after it, each a tenth of the slow mark, so that only a machine that holds the
    // thread back for the whole mark could make one of them slow.
    for (int i = 0; i < 8; ++i) {
        FrameWatchBeat(false);
        Sleep(20);
    }
    StopFrameWatch();
    const std::string log = marovel::test::ascii_log_text(log_path);
    ResetDebugLog();
    EXPECT_EQ(count_of(log, "main window: a turn of the message loop took about "), 1u) << log;
    EXPECT_NE(log.find(" ms; at 200 ms the main thread stood at "), std::string::npos) << log;
    EXPECT_EQ(log.find("has not come round"), std::string::npos) << log;
}

TEST(FrameWatch, ALoopWaitingForMessagesIsNotAStop)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"frame_watch") + L"\\waiting.log";
    ResetDebugLog(log_path.c_str());
    SetFrameWatchReport(&waits_report);
    StartFrameWatch(200);
    FrameWatchBeat(true);
    Sleep(1000);
    FrameWatchBeat(false);
    StopFrameWatch();
    SetFrameWatchReport(nullptr);
    const std::string log = marovel::test::ascii_log_text(log_path);
    ResetDebugLog();
    EXPECT_EQ(log.find("the game waits on"), std::string::npos) << log;
    EXPECT_EQ(log.find("main window: the message loop"), std::string::npos) << log;
}

} // namespace
