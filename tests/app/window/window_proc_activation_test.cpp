// The main window losing and taking the focus pauses the looping sounds and plays them again
// under the sound lock, which the music's reader thread shares: the lock is held for the walk
// over the sounds and left as it was found.
#include "app/main_window.h"
#include "app/shell_globals.h"
#include "graphics/d3d_app.h"
#include "input_audio/sound/dsound_device.h"
#include "tests/input_audio/window/sound_sink.h"
#include "tests/support/lock_probe.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using marovel::test::free_for_another_thread;

class WindowActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = marovel::test::make_hidden_window();
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(DirectSound::Initialize(window_), S_OK);
        ASSERT_TRUE(D3D_CreateApplication(false));
        shell::state().windowed_style = true;
    }
    void TearDown() override
    {
        D3D_ReleaseApplication();
        DirectSound::Finalize();
        shell::reset_state();
        shell::settings() = shell::MainSettings{};
        if (window_)
            DestroyWindow(window_);
    }
    HWND window_ = nullptr;
};

TEST_F(WindowActivation, PausingAndResumingSoundsLeavesTheSoundLockAsItWasFound)
{
    shell::settings().PauseInactive = 1;
    for (WPARAM active : {WPARAM(0), WPARAM(1)}) {
        // Held here, as the music's reader holds it while it looks at its sound.
        lock_enter(GetSoundLock());
        MainWndProc(window_, shell::kMsgActivation, active, 0);
        EXPECT_FALSE(free_for_another_thread(GetSoundLock())) << "the lock was let go under its holder";
        lock_leave(GetSoundLock());
        EXPECT_TRUE(free_for_another_thread(GetSoundLock())) << "the lock is still held";
    }
    EXPECT_EQ(shell::state().paused, 0);
}

} // namespace
