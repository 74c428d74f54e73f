// The script process's answers on a real device, with a page of text that waits for the player:
// a press and release on a bar button does the button's action and leaves the page waiting, a
// held arrow walks the bar's buttons at the keyboard's repeat, and a device reset keeps the page
// being read.
#include "app/shell_globals.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "script/LuaScript.h"
#include "script/backlog/backlog.h"
#include "script/message/button_bar.h"
#include "script/message/message_local.h"
#include "script/message/message_window.h"
#include "script/message/page_waits.h"
#include "script/process/scene.h"
#include "script/process/script_process_local.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "tests/support/d3d_window.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

HWND test_window()
{
    static HWND window = marovel::test::make_window(L"marovel_scene_answers_test", kWidth, kHeight);
    return window;
}

class SceneAnswersWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(marovel::test::open_device(test_window(), kWidth, kHeight));
        tovel::host::record.game_area = {0, 0, int(kWidth), int(kHeight)};
        tovel::host::record.screen_size = {int(kWidth), int(kHeight)};
        tovel::host::record.display_scale = 1.0;
        // The test window stands for the game's main window (another active window would be a
        // dialog of the game, under which the scene takes no input).
        tovel::host::record.main_window = test_window();
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
        input::ResetInputState();
        ResetScene();
        ASSERT_TRUE(ExecScript(*GetScriptContext(), ScriptPath(L"answers"), "idle"));
        Step(4);
    }
    void TearDown() override
    {
        OverrideScriptPointer(nullptr);
        input::ResetInputState();
        ResetScene();
        Script::ResetEngineState();
        ResetProcessList();
        marovel::test::use_program_folder(L"");
        tovel::host::record.main_window = nullptr;
        D3D_ReleaseApplication();
    }
    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            RunProcessPass(1.0 / 60);
    }
    // A page of the lower window that is shown whole and waits for the player.
    static void ShowWaitingPage()
    {
        MessageWindow& w = CurrentMessageWindow();
        w.state = 2;
        ASSERT_TRUE(EnsureMessagePlanes());
        D3D_SetRenderTarget(nullptr);
        w.line_count = 2;
        GetPageWaits().click_wait = 1;
        MessageFadeTime() = 0;
    }
};

TEST_F(SceneAnswersWindow, ABarButtonDoesItsActionAndThePageWaitsOn)
{
    for (int i = 0; i < 5; ++i)
        RecordLog(L"line " + std::to_wstring(i), L"", L"", L"");
    ShowWaitingPage();
    ButtonBar& bar = GetButtonBar();
    bar.progress = 1.0;
    bar.rects[kButtonLog] = ButtonRect{1000, 680, 1060, 710};
    tovel::host::SetCursorType(1);
    const ScriptPointer on_log{1030, 695, true};
    OverrideScriptPointer(&on_log);
    input::InputState& in = input::GetInputState();

    in.mouseNow.buttons[0] = 0x80;
    Step();
    EXPECT_EQ(GetPageWaits().click_wait, 1) << "the press on LOG ended the page";
    EXPECT_EQ(MessageWindowLineCount(CurrentMessageWindowIndex()), 2);
    in.mousePrev.buttons[0] = 0x80;
    in.mouseNow.buttons[0] = 0;
    Step();
    EXPECT_TRUE(IsBacklogOpen()) << "the release on LOG opens the backlog";
    EXPECT_EQ(GetPageWaits().click_wait, 1) << "the release on LOG ended the page";
    in.mousePrev.buttons[0] = 0;
}

TEST_F(SceneAnswersWindow, AHeldArrowWalksTheBarAtTheKeyboardsRepeat)
{
    for (int i = 0; i < 5; ++i)
        RecordLog(L"line " + std::to_wstring(i), L"", L"", L"");
    ShowWaitingPage();
    ButtonBar& bar = GetButtonBar();
    bar.progress = 1.0;
    bar.rects[kButtonAuto] = ButtonRect{900, 680, 960, 710};
    bar.rects[kButtonLog] = ButtonRect{1000, 680, 1060, 710};
    tovel::host::SetCursorType(1);
    // The pointer jumps to the next button (no glide), so each step of the walk shows at once.
    const std::uint32_t auto_move = shell::settings().CursorAutoMove;
    shell::settings().CursorAutoMove = 0;
    const ScriptPointer on_auto{930, 695, true};
    OverrideScriptPointer(&on_auto);
    input::InputState& in = input::GetInputState();
    in.repeatDelay = 0.25;
    in.repeatInterval = 0.05;
    POINT on_log{1030, 695};
    ClientToScreen(test_window(), &on_log);
    // Whether the frame moved the pointer onto LOG; the pointer goes elsewhere afterwards.
    auto walked = [&] {
        SetCursorPos(0, 0);
        Step();
        in.prevKeys[VK_RIGHT] = in.keys[VK_RIGHT];
        POINT now{};
        GetCursorPos(&now);
        return now.x == on_log.x && now.y == on_log.y;
    };
    in.keys[VK_RIGHT] = 0x80;
    EXPECT_TRUE(walked()) << "the press did not move to the next button";
    // Held below the repeat delay (0.25 s at 60 frames a second): no step.
    for (int frame = 1; frame < 14; ++frame)
        EXPECT_FALSE(walked()) << "a step at frame " << frame << " before the repeat delay";
    // Past the delay the held key steps again, then at the repeat interval.
    bool again = false;
    for (int frame = 0; frame < 3 && !again; ++frame)
        again = walked();
    EXPECT_TRUE(again) << "the held arrow did not repeat after the delay";
    in.keys[VK_RIGHT] = 0;
    EXPECT_FALSE(walked()) << "a released arrow stepped";
    in.prevKeys[VK_RIGHT] = 0;
    shell::settings().CursorAutoMove = auto_move;
}

TEST_F(SceneAnswersWindow, ADeviceResetKeepsThePage)
{
    ShowWaitingPage();
    MessageWindow& w = CurrentMessageWindow();
    ASSERT_NE(w.text_texture, nullptr);
    D3DApplication* app = D3D_GetApplication();
    ASSERT_NE(app, nullptr);
    // The scene's reset handler, as the game registers it at start-up.
    D3D_AddResetHandler(ScriptResetHandler, nullptr);
    const bool reset = SUCCEEDED(app->Reset(nullptr));
    D3D_RemoveResetHandler(ScriptResetHandler, nullptr);
    ASSERT_TRUE(reset);
    EXPECT_NE(w.text_texture, nullptr) << "the page's text went with the reset";
    EXPECT_EQ(w.line_count, 2) << "the next text would start a new page";
    EXPECT_TRUE(IsMessageWindowReady());
    Step();
    EXPECT_EQ(GetPageWaits().click_wait, 1);
}

} // namespace
