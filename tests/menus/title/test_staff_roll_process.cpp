// The staff roll as a process over the demo's roll file, on a fake music clock and key state and
// under a test registry key: the roll ends with the music and fades for four seconds before the
// process goes; the first roll cannot be skipped, later ones can (Escape, the right button) and
// run ten times faster with Ctrl; a music restart jumps a roll to its end; a file that cannot be
// used still runs its fade. Without a device nothing is drawn, but the draw moves the timeline.
#include "menus/title/staff_roll_process.h"

#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "foundation/settings/registry_test_key.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>

using namespace tovel::title;

namespace {

uint32_t g_music = 0;
std::set<int> g_held;

// A process beneath the roll, as the script is.
class Beneath : public CProcess {
public:
    Beneath() : CProcess("Script") {}
    int Update(double) override { return 0; }
    int Draw() override { return 1; }
};

class StaffRollProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryProductKeyForTests(L"marovel_4_tests_staff_roll");
        RegDeleteSetting(L"main", L"StaffSkip");
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        RegisterDataFolders(L"marovel_4_tests\\staff_roll");
        ResetProcessList();
        new Beneath();
        g_music = 0;
        g_held.clear();
        StaffRollSystem system;
        system.music_time = [] { return g_music; };
        system.async_key_state = [](int key) -> short { return g_held.count(key) ? short(0x8000) : short(0); };
        SetStaffRollSystem(system);
    }
    void TearDown() override
    {
        ReleaseStaffRollProcess();
        ResetStaffRollSystem();
        ResetProcessList();
        files_local::set_program_folder_override(L"");
        SetRegistryProductKeyForTests(nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_tests_staff_roll");
    }
    // One frame: the process list steps, then the newest process draws.
    static void Frame(double step)
    {
        RunProcessPass(step);
        if (CProcess* top = GetTopProcess())
            top->Draw();
    }
    // Frames of 0.1 s with the music running along; the frames until the process is gone (-1 when it
    // is still there after the given number).
    static int FramesUntilGone(int limit, bool music_runs = true)
    {
        for (int i = 0; i < limit; ++i) {
            if (music_runs)
                g_music += 100;
            Frame(0.1);
            if (!StaffRollProcessExists())
                return i + 1;
        }
        return -1;
    }
};

}  // namespace

TEST_F(StaffRollProcessTest, TheRollEndsWithItsMusicAndFadesForFourSeconds)
{
    // The demo roll starts 500 ms into the music and lasts 14 s: it ends at 14.5 s.
    ASSERT_TRUE(BeginStaffRoll("staffroll.dat", true));
    ASSERT_TRUE(IsTopProcess("Staffroll"));
    EXPECT_FALSE(StaffRollSkipAllowed());
    uint32_t skip = 0;
    ASSERT_TRUE(RegReadDword(L"main", L"StaffSkip", &skip));
    EXPECT_EQ(skip, 1u);
    // Escape and the right button do nothing to the first roll.
    g_held = {VK_ESCAPE, VK_RBUTTON, VK_CONTROL};
    for (int i = 0; i < 144; ++i) {
        g_music += 100;
        Frame(0.1);
    }
    ASSERT_TRUE(StaffRollProcessExists()) << "the first roll ended before its music";
    g_held.clear();
    // The frame at 14.5 s finishes the roll; the fade takes forty more frames of 0.1 s.
    const int frames = FramesUntilGone(100);
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 42);
    EXPECT_TRUE(IsTopProcess("Script")) << "the script beneath goes on";
}

TEST_F(StaffRollProcessTest, LaterRollsSkipWithEscapeAndRunFastWithCtrl)
{
    ASSERT_TRUE(BeginStaffRoll("staffroll.dat", true));
    ReleaseStaffRollProcess();
    ASSERT_TRUE(BeginStaffRoll("staffroll.dat", true));
    EXPECT_TRUE(StaffRollSkipAllowed());
    // The music stands still: nothing ends by itself.
    EXPECT_EQ(FramesUntilGone(60, false), -1);
    // Escape asks for the fade at once: four seconds and the process is gone.
    g_held = {VK_ESCAPE};
    Frame(0.1);
    g_held.clear();
    const int frames = FramesUntilGone(60, false);
    EXPECT_GE(frames, 39);
    EXPECT_LE(frames, 41);

    // Ctrl: every 0.1 s puts the roll a second on; 14.5 s of roll take 15 frames and the fade
    // runs ten times as fast.
    ASSERT_TRUE(BeginStaffRoll("staffroll.dat", true));
    g_held = {VK_CONTROL};
    const int fast = FramesUntilGone(60, false);
    EXPECT_GE(fast, 15);
    EXPECT_LE(fast, 20);
}

TEST_F(StaffRollProcessTest, AMusicRestartJumpsTheRollToItsEnd)
{
    g_music = 5000;
    ASSERT_TRUE(BeginStaffRoll("staffroll.dat", true));
    for (int i = 0; i < 10; ++i) {
        g_music += 100;
        Frame(0.1);
    }
    ASSERT_TRUE(StaffRollProcessExists());
    // The music starts again: its time falls below the roll's start, the unsigned difference is
    // near 2^32 and the roll stands at its end.
    g_music = 100;
    const int frames = FramesUntilGone(60);
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 42);
}

TEST_F(StaffRollProcessTest, ARollWhoseMusicNeverPlaysKeepsTheGamesClock)
{
    // No music at all (no sound device, a track the music window dropped): after two silent
    // seconds the roll runs on the game's step from its start, ends at 14.5 s and fades, and says
    // so once. The first roll cannot be skipped, so without this the ending would never end.
    {
        marovel::test::LogCapture log(L"staff_roll_silent_log");
        ASSERT_TRUE(BeginStaffRoll("staffroll.dat", true));
        const int frames = FramesUntilGone(400, false);
        EXPECT_GE(frames, 184);
        EXPECT_LE(frames, 187);
        EXPECT_EQ(log.count(L"staffroll: no music is playing"), 1);
    }
    // Music that starts a second late is the roll's clock as before: the roll ends with it.
    {
        marovel::test::LogCapture log(L"staff_roll_late_log");
        ASSERT_TRUE(BeginStaffRoll("staffroll.dat", true));
        for (int i = 0; i < 10; ++i)
            Frame(0.1);
        const int frames = FramesUntilGone(400);
        EXPECT_GE(frames, 184);
        EXPECT_LE(frames, 187);
        EXPECT_FALSE(log.contains(L"staffroll: no music is playing"));
    }
}

TEST_F(StaffRollProcessTest, AFileThatCannotBeUsedStillFadesOut)
{
    marovel::test::LogCapture log(L"staff_roll_process_log");
    EXPECT_FALSE(BeginStaffRoll("no_such_roll.dat", true));
    EXPECT_TRUE(log.contains(L"staffroll begin error(new CStaffRoll)"));
    ASSERT_TRUE(IsTopProcess("Staffroll"));
    const int frames = FramesUntilGone(60);
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 42);
}
