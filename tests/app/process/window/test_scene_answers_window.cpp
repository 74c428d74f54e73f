// The script process's answers on a real device, with a page of text that waits for the player:
// a press and release on a bar button does the button's action and leaves the page waiting, a
// held arrow walks the bar's buttons at the keyboard's repeat, a device reset keeps the page
// being read, a link's sprite that moves sends the window a mouse move for its hover look, the
// frame ends on the back buffer, a script's _capture keeps refreshing its picture, two wheel
// notches in one poll advance once, the auto mode waits for a playing voice, a choice over the
// camp lies on the blurred screen, and a long choice stops above the text band on a screen of
// any shape.
#include "app/main_window.h"
#include "app/shell_globals.h"
#include "app/toolkit_link.h"
#include "engine/core/core.h"
#include "engine/core/registry.h"
#include "engine/process/mode_process.h"
#include "ui/legacy/menu.h"
#include "ui/ui_host.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "menus/system_menus.h"
#include "graphics/sprite/sprite_file.h"
#include "graphics/texture.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "script/LuaScript.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/objects/motion.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/voice/voices.h"
#include "script_scene/message/script_input.h"
#include "input_audio/sound/dsound_device.h"
#include "app/dialogs/settings_values.h"
#include "tests/input_audio/wave_fixture.h"
#include "app/process/scene.h"
#include "app/process/script_process_local.h"
#include "script/scene_reset.h"
#include "script_scene/system_flags.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script_scene/objects/scene_draw.h"
#include "tests/support/d3d_window.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// The test window's own procedure and the mouse moves the window was sent.
WNDPROC g_window_proc = nullptr;
int g_mouse_moves = 0;
LRESULT CALLBACK counting_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_MOUSEMOVE)
        ++g_mouse_moves;
    return CallWindowProcW(g_window_proc, window, message, wparam, lparam);
}

TEST_F(SceneAnswersWindow, ALinkSpriteThatMovesRefreshesTheHover)
{
    auto add_sprite = [](const wchar_t* name) {
        auto sprite = std::make_unique<CSprite>();
        CSprite* raw = sprite.get();
        AddScriptSprite(name, std::move(sprite), 10);
        return raw;
    };
    auto move_to = [](CSprite* sprite, float x, float y) {
        MotionValue a{}, b{};
        a.f = x;
        b.f = y;
        sprite->motion.push_back(MotionItem(kMotionMoveTo, 0, 0.5, a, b));
    };
    CSprite* door = add_sprite(L"door");
    CSprite* cloud = add_sprite(L"cloud");
    AddLink(L"door", 1, {});
    g_window_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(test_window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_proc)));
    g_mouse_moves = 0;
    move_to(cloud, 300, 200);
    Step();
    EXPECT_EQ(g_mouse_moves, 0) << "a sprite that is no link refreshed the hover";
    move_to(door, 300, 200);
    Step();
    EXPECT_EQ(g_mouse_moves, 1) << "the link's sprite moved without a hover refresh";
    SetWindowLongPtrW(test_window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_window_proc));
}

// A hint sprite ('_' and a name) that is itself a link and moves: the hover its move sends
// hands it the hint's rest-and-fade program. That program must start whole on the next frame,
// not have its fade run by the walk that was still going over the old program.
TEST_F(SceneAnswersWindow, AMovingHintLinkGetsItsWholeHintProgram)
{
    auto sprite = std::make_unique<CSprite>();
    CSprite* hint = sprite.get();
    AddScriptSprite(L"_door", std::move(sprite), 10);
    AddLink(L"_door", 1, {});
    StartLink(false, L"", L"");
    // The game's own window procedure hands the mouse move to the script process.
    const LONG_PTR plain = SetWindowLongPtrW(test_window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MainWndProc));
    SetCursorPos(0, 0);
    MotionValue a{}, b{};
    a.f = 300;
    b.f = 200;
    hint->motion.push_back(MotionItem(kMotionMoveTo, 0, 0.0, a, b));
    Step();
    SetWindowLongPtrW(test_window(), GWLP_WNDPROC, plain);
    EXPECT_FLOAT_EQ(hint->x, 300);
    ASSERT_EQ(hint->motion.size(), 2u) << "the hover did not give the hint its program";
    EXPECT_EQ(hint->motion[0].type, kMotionNone);
    EXPECT_EQ(hint->motion[1].type, kMotionAlpha);
    for (const MotionItem& item : hint->motion) {
        EXPECT_EQ(item.started, 0) << "item of type " << item.type << " ran in the frame that replaced the program";
        EXPECT_TRUE(item.active());
    }
    EXPECT_EQ(hint->colour >> 24, 0xFFu) << "the hint is not fully shown after the pointer's move";
}

// The system sounds the scene played since the list was last emptied.
std::vector<std::wstring> g_sounds;
void note_sound(const wchar_t* name) { g_sounds.emplace_back(name); }

// The window menu's re-reading command (F5) through the game's own window procedure: it opens the
// backlog over a page that waits for the player and closes an open one; it is refused while input
// is disabled, without the click wait and over a link choice.
TEST_F(SceneAnswersWindow, TheReReadingCommandTogglesTheBacklog)
{
    for (int i = 0; i < 5; ++i)
        RecordLog(L"line " + std::to_wstring(i), L"", L"", L"");
    ShowWaitingPage();
    const LONG_PTR plain = SetWindowLongPtrW(test_window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MainWndProc));
    WatchSystemSoundsForTests(note_sound);
    auto command = [] {
        g_sounds.clear();
        SendMessageW(test_window(), WM_COMMAND, 41019, 0);
        return IsBacklogOpen();
    };
    using sounds = std::vector<std::wstring>;
    EXPECT_TRUE(command()) << "F5 did not open the backlog";
    EXPECT_EQ(g_sounds, sounds{L"se001"});
    EXPECT_FALSE(command()) << "a second F5 did not close the backlog";
    EXPECT_EQ(g_sounds, sounds{L"se002"});
    EXPECT_EQ(GetPageWaits().click_wait, 1) << "the page ended under the backlog";
    Step(20);

    SystemFlag(kDisableInput) = 1;
    EXPECT_FALSE(command()) << "F5 opened the backlog while input is disabled";
    EXPECT_TRUE(g_sounds.empty());
    SystemFlag(kDisableInput) = 0;

    GetPageWaits().click_wait = 0;
    EXPECT_FALSE(command()) << "F5 opened the backlog with no page waiting";
    EXPECT_EQ(g_sounds, sounds{L"se003"}) << "a refused F5 sounded like an opened backlog";
    GetPageWaits().click_wait = 1;

    AddScriptSprite(L"door", std::make_unique<CSprite>(), 10);
    AddLink(L"door", 1, {});
    StartLink(false, L"", L"");
    EXPECT_FALSE(command()) << "F5 opened the backlog over a link choice";
    EXPECT_EQ(g_sounds, sounds{L"se003"});

    WatchSystemSoundsForTests(nullptr);
    SetWindowLongPtrW(test_window(), GWLP_WNDPROC, plain);
}

// A hovered link is let go when the backlog opens and found again under the still pointer when
// it closes.
TEST_F(SceneAnswersWindow, TheBacklogLetsGoOfTheHoveredLinkAndFindsItAgain)
{
    for (int i = 0; i < 5; ++i)
        RecordLog(L"line " + std::to_wstring(i), L"", L"", L"");
    // The link's object is a picture layer 100 pixels square about (200, 200).
    AddScriptSprite(L"door", std::make_unique<CSprite>(), 10);
    AddLink(L"door", 1, {});
    ClearScriptObjects(L"door");
    auto* layer = new CLayer;
    layer->position[0] = layer->position[1] = 200;
    layer->pivot[0] = layer->pivot[1] = 50;
    AddScriptLayer(L"door", layer, 1, 100);
    StartLink(false, L"", L"");
    const LONG_PTR plain = SetWindowLongPtrW(test_window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MainWndProc));
    POINT on_door{200, 200};
    ClientToScreen(test_window(), &on_door);
    SetCursorPos(on_door.x, on_door.y);
    SendMessageW(test_window(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
    ASSERT_EQ(HoveredLink(), 0) << "the pointer on the layer hovers no link";
    EXPECT_FLOAT_EQ(layer->shake_x, 3.0f);

    OpenBacklogAt(false);
    ASSERT_TRUE(IsBacklogOpen());
    EXPECT_EQ(HoveredLink(), -1) << "the backlog opened over a hovered link";
    EXPECT_FLOAT_EQ(layer->shake_x, 0.5f) << "the link kept its hover look under the backlog";
    CloseBacklog();
    EXPECT_EQ(HoveredLink(), 0) << "the link under the pointer was not found again";
    EXPECT_FLOAT_EQ(layer->shake_x, 3.0f);
    SetWindowLongPtrW(test_window(), GWLP_WNDPROC, plain);
}

// The bar's answers to the player on a waiting page: AUTO and LOG laid out at the bottom, the
// pointer where each case puts it, one frame of the script process. A bar that slides in and out
// (the setting) holds a slide below 90 % through the frame; a fixed bar is fully in.
TEST_F(SceneAnswersWindow, TheBarAnswersKeysAndPressesAsItsStateAllows)
{
    for (int i = 0; i < 5; ++i)
        RecordLog(L"line " + std::to_wstring(i), L"", L"", L"");
    ButtonBar& bar = GetButtonBar();
    bar.rects[kButtonAuto] = ButtonRect{900, 680, 960, 710};
    bar.rects[kButtonLog] = ButtonRect{1000, 680, 1060, 710};
    input::InputState& in = input::GetInputState();
    const std::uint32_t auto_move = shell::settings().CursorAutoMove;
    const std::int32_t auto_hide = GetMessageSettings().button_auto_hide;
    WatchSystemSoundsForTests(note_sound);
    auto screen = [](LONG x, LONG y) {
        POINT p{x, y};
        ClientToScreen(test_window(), &p);
        return p;
    };
    const ScriptPointer on_auto{930, 695, true};
    const ScriptPointer on_log{1030, 695, true};
    // Off the bar, the pointer stands above the button it left.
    const POINT above_auto{930, 656};
    struct case_t {
        const char* what;
        ScriptPointer pointer;
        int key;             // held (arrows) or newly pressed (Return, Escape); 0: a left press
        double progress;     // of the bar's slide
        int32_t shape;       // the requested cursor shape
        bool log_enabled;
        std::uint32_t cursor_auto_move;
        std::vector<std::wstring> sounds;
        int32_t automatic;   // the auto mode afterwards
        bool page_waits;     // the page still waits for the player
        bool shown;          // the message window is still shown
        bool moved;          // the system pointer was set
        POINT to;            // in client pixels
    } cases[] = {
        {"a press on the disabled LOG", on_log, 0, 1.0, 1, false, 0, {L"se003"}, 0, true, true, false, {}},
        {"Right away from the bar: the nearest button", {1050, 400, true}, VK_RIGHT, 1.0, 1, true, 0, {}, 0, true,
         true, true, {1030, 695}},
        {"Right on the last button wraps, even with the glide on", on_log, VK_RIGHT, 1.0, 1, true, 1, {}, 0, true,
         true, true, {930, 695}},
        {"Enter on AUTO", on_auto, VK_RETURN, 1.0, 1, true, 0, {L"se001"}, 1, false, true, true, above_auto},
        // The key is the page's then: it ends the page, and the pointer leaves the bar.
        {"Enter on AUTO with the default pointer shape", on_auto, VK_RETURN, 1.0, 0, true, 0, {}, 0, false, false,
         true, above_auto},
        {"Enter on AUTO while the bar is half in", on_auto, VK_RETURN, 0.5, 1, true, 0, {}, 0, false, false, true,
         above_auto},
        {"Escape on AUTO", on_auto, VK_ESCAPE, 1.0, 1, true, 0, {L"se002"}, 0, true, true, true, above_auto},
        // The key hides the window then.
        {"Escape on AUTO while the bar is half in", on_auto, VK_ESCAPE, 0.5, 1, true, 0, {}, 0, true, false, false,
         {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        ShowWaitingPage();
        GetMessageSettings().button_auto_hide = c.progress < 1 ? 1 : 0;
        bar.progress = c.progress;
        SystemFlag(kDisableLog) = c.log_enabled ? 0 : 1;
        SystemFlag(kMsgAutoMode) = 0;
        bar.enabled[kButtonAuto] = 1;
        bar.enabled[kButtonLog] = c.log_enabled ? 1 : 0;
        bar.pressed = 8;
        shell::settings().CursorAutoMove = c.cursor_auto_move;
        OverrideScriptPointer(&c.pointer);
        const POINT away = screen(5, 5);
        SetCursorPos(away.x, away.y);
        tovel::host::SetCursorType(c.shape);
        g_sounds.clear();
        if (c.key == 0)
            in.mouseNow.buttons[0] = 0x80;
        else
            in.keys[c.key] = 0x80;
        Step();
        EXPECT_EQ(c.progress < 0.9, bar.progress < 0.9) << "the slide is " << bar.progress;
        in.mouseNow.buttons[0] = in.mousePrev.buttons[0] = 0;
        if (c.key != 0)
            in.keys[c.key] = in.prevKeys[c.key] = 0;
        const bool page_waits = GetPageWaits().click_wait == 1;
        const bool shown = CurrentMessageWindow().state == 2;
        Step();
        // A hover's cursor sound ("se004") may follow the pointer's move.
        std::erase(g_sounds, std::wstring(L"se004"));
        EXPECT_EQ(g_sounds, c.sounds);
        EXPECT_EQ(SystemFlag(kMsgAutoMode), c.automatic) << "AUTO acted or did not";
        EXPECT_FALSE(IsBacklogOpen()) << "LOG acted";
        EXPECT_EQ(page_waits, c.page_waits);
        EXPECT_EQ(shown, c.shown);
        POINT now{};
        GetCursorPos(&now);
        const POINT expected = c.moved ? screen(c.to.x, c.to.y) : away;
        EXPECT_EQ(now.x, expected.x);
        EXPECT_EQ(now.y, expected.y);
        SystemFlag(kDisableLog) = 0;
        SetSystemFlag(kMsgAutoMode, 0);
        CloseBacklog();
    }
    WatchSystemSoundsForTests(nullptr);
    shell::settings().CursorAutoMove = auto_move;
    GetMessageSettings().button_auto_hide = auto_hide;
}

// MENU whose system menu cannot be toggled is refused with one "se003", from the bar's input
// and from any other caller.
TEST_F(SceneAnswersWindow, AFailedMenuToggleIsRefusedOnce)
{
    WatchSystemSoundsForTests(note_sound);
    using sounds = std::vector<std::wstring>;
    SystemFlag(kDisableSystemMenu) = 1;
    g_sounds.clear();
    EXPECT_FALSE(ButtonAction(kButtonMenu, true));
    EXPECT_EQ(g_sounds, sounds{L"se003"});
    EXPECT_EQ(ToplevelMenuCount(), 0);
    SystemFlag(kDisableSystemMenu) = 0;
    g_sounds.clear();
    EXPECT_FALSE(ButtonAction(kButtonMenu, false)) << "MENU acted for a caller that is not the player";
    EXPECT_EQ(g_sounds, sounds{L"se003"});
    EXPECT_EQ(ToplevelMenuCount(), 0);
    WatchSystemSoundsForTests(nullptr);
}

// Two notches of the wheel toward the player in one poll of the input device advance the page
// once: the wheel's sum rests again and the next page waits.
TEST_F(SceneAnswersWindow, TwoWheelNotchesInOnePollAdvanceOnce)
{
    ASSERT_EQ(DIApplication::Initialize(test_window()), S_OK);
    input::InputState& in = input::GetInputState();
    ASSERT_GT(in.wheelHalf, 0);
    SetActiveWindow(test_window());
    ASSERT_EQ(GetActiveWindow(), test_window()) << "the wheel acts only in the active game window";
    ShowWaitingPage();
    ResetScriptWheel();
    in.mouseNow.wheel = -2 * in.wheelDelta;
    Step();
    in.mouseNow.wheel = 0;
    EXPECT_EQ(GetPageWaits().click_wait, 0) << "two notches did not advance the page";
    EXPECT_EQ(GetScriptInputState().wheel_accumulator, in.wheelHalfLess) << "the wheel's sum kept a notch";
    // The next page is shown and waits; the second notch of that poll does not end it.
    ShowWaitingPage();
    Step(3);
    EXPECT_EQ(GetPageWaits().click_wait, 1) << "the second notch advanced the next page";
    DIApplication::Release();
}

// In the auto mode the page's countdown stands still while a voice plays and runs out once it has
// ended.
TEST_F(SceneAnswersWindow, TheAutoModeWaitsForThePlayingVoice)
{
    const std::wstring folder = marovel::test::scratch_folder(L"auto_mode_voice");
    CreateDirectoryW((folder + L"\\voice").c_str(), nullptr);
    ASSERT_TRUE(marovel::test::write_file(folder + L"\\voice\\Me0001.wav",
                                          marovel::test::make_wave(1, 22050, 16, marovel::test::sine_samples(1.5))));
    ASSERT_EQ(DirectSound::Initialize(test_window()), S_OK);
    marovel::test::use_program_folder(folder);
    const std::uint32_t interval = GetMessageSettings().auto_interval;
    GetMessageSettings().auto_interval = 50;
    ShowWaitingPage();
    SetSystemFlag(kMsgAutoMode, 1);
    ASSERT_EQ(PlayVoice(L"Me0001"), 1);
    ASSERT_TRUE(IsVoicePlaying()) << "no voice to wait for";
    // The page's click wait becomes the countdown, which the voice holds.
    Step(10);
    const bool held = IsVoicePlaying();
    EXPECT_EQ(GetPageWaits().click_wait, 0);
    EXPECT_DOUBLE_EQ(GetPageWaits().auto_countdown, 50.0) << "the countdown ran while the voice played";
    EXPECT_EQ(CurrentMessageWindow().line_count, 2) << "the page went on under the voice";
    const DWORD start = GetTickCount();
    while (IsVoicePlaying() && GetTickCount() - start < 6000)
        Sleep(20);
    ASSERT_FALSE(IsVoicePlaying());
    Step(5);
    EXPECT_TRUE(held) << "the voice ended before the frames ran";
    EXPECT_DOUBLE_EQ(GetPageWaits().auto_countdown, 0.0) << "the countdown did not run out after the voice";
    EXPECT_EQ(CurrentMessageWindow().line_count, -1) << "the page did not go on after the voice";
    SetSystemFlag(kMsgAutoMode, 0);
    StopAllVoices();
    GetMessageSettings().auto_interval = interval;
    marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
    DirectSound::Finalize();
}

TEST_F(SceneAnswersWindow, TheFrameEndsOnTheBackBuffer)
{
    // An object's update drew into a picture of its own and left it as the target.
    D3DTexture* picture = nullptr;
    ASSERT_EQ(D3D_CreateTexture(32, 16, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &picture), S_OK);
    ASSERT_EQ(D3D_SetRenderTarget(picture), S_OK);
    Step();
    EXPECT_EQ(D3D_GetApplication()->viewport.Width, kWidth) << "the frame left the picture as the target";
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_GetDevice()->GetRenderTarget(0, &target), S_OK);
    ASSERT_EQ(D3D_GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
    EXPECT_EQ(target, back);
    target->Release();
    back->Release();
    picture->Release();
}

TEST_F(SceneAnswersWindow, AScriptsCaptureBecomesALayerThatKeepsRefreshing)
{
    ScriptContext* c = GetScriptContext();
    auto run = [c](const std::string& source) {
        return RunScriptBuffer(c->state, c->error_handler, source.data(), source.size(), L"test chunk");
    };
    ASSERT_TRUE(run("made = _capture('SHOT', nil, 1, 5, 0.25)"));
    lua_getglobal(c->state, "made");
    EXPECT_TRUE(lua_toboolean(c->state, -1)) << "the capture failed";
    lua_pop(c->state, 1);
    ASSERT_NE(FindLayer(L"SHOT"), nullptr);
    EXPECT_EQ(LastObjectName(), L"SHOT");
    EXPECT_EQ(GetCaptureTimer().layer, L"SHOT");
    EXPECT_DOUBLE_EQ(GetCaptureTimer().duration, 0.25);
    const ScriptObject* shot = FindLayerEntry(FindLayer(L"SHOT"));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->priority, 5);
    ASSERT_TRUE(run("_capture('PLAIN')"));
    const ScriptObject* plain = FindLayerEntry(FindLayer(L"PLAIN"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->priority, 1) << "a named capture without a priority";
    // Without a name the capture is the background "BG" at the back and takes every other
    // object's place.
    ASSERT_TRUE(run("_capture()"));
    EXPECT_EQ(FindLayer(L"SHOT"), nullptr);
    const ScriptObject* bg = FindLayerEntry(FindLayer(L"BG"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->priority, 0) << "the nameless capture is not at the back";
    // _snapshot_for_save takes the save thumbnail from the screen.
    ASSERT_TRUE(run("_snapshot_for_save()"));
    EXPECT_NE(SaveSnapshotTexture(), nullptr);
}

// The camp's core over the scene: a game core that draws what lies beneath the menus.
class CampCore : public tovel::core::stepping::core_t {
public:
    using tovel::core::stepping::core_t::core_t;
};

// A choice the script shows while the camp's core is the current core lies on the blurred copy of
// the screen: under the menu the edge of a black and a white half turns grey, as it does not over
// a core that draws nothing beneath the menus.
TEST_F(SceneAnswersWindow, AChoiceOverTheCampLiesOnTheBlur)
{
    ClearScriptObjects(nullptr);
    ASSERT_EQ(CreateColorLayer(L"BG", 0xFFFFFFFF, 0, int(kWidth), int(kHeight)), S_OK);
    ASSERT_EQ(CreateColorLayer(L"HALF", 0xFF000000, 1, int(kWidth) / 2, int(kHeight)), S_OK);
    auto camp = tovel::pre_shared::make<CampCore>(nullptr, nullptr);
    tovel::core::core_registry_enter(camp);
    ScriptContext* c = GetScriptContext();
    const std::string choose = "_select(1, false, 0, 'Take the left road', 'Take the right road')";
    CProcess* script = GetTopProcess();
    ASSERT_NE(script, nullptr);
    struct seen_t {
        bool backdrop = false;
        uint32_t white_side = 0;    // the first white pixel right of the edge, inside the menu
        uint32_t black_side = 0;    // the last black pixel left of it
        uint32_t outside = 0;       // beside the menu, right of the edge
    };
    auto shown = [&](bool core_backdrop) {
        seen_t seen;
        camp->set_background(core_backdrop);
        EXPECT_TRUE(RunScriptBuffer(c->state, c->error_handler, choose.data(), choose.size(), L"test chunk"));
        EXPECT_FALSE(CMenu::List().empty()) << "no choice";
        if (CMenu::List().empty())
            return seen;
        CMenu* menu = CMenu::List().back();
        seen.backdrop = (menu->flags & MENU_BACKDROP) != 0;
        // The choice fades in over a few frames of the game's own order.
        for (int i = 0; i < 30; ++i) {
            shell::ToolkitFrameUpdate(1.0 / 60);
            RunProcessPass(1.0 / 60);
        }
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        device->BeginScene();
        script->Draw();
        shell::ToolkitFrameDraw();
        device->EndScene();
        const std::vector<uint32_t> pixels = marovel::test::read_back_buffer(kWidth, kHeight);
        const RECT r = menu->content_rect;
        const int y = (r.top + r.bottom) / 2;
        EXPECT_LT(r.left, LONG(kWidth / 2) - 8);
        EXPECT_GT(r.right, LONG(kWidth / 2) + 8);
        seen.white_side = pixels[size_t(y) * kWidth + kWidth / 2] & 0xFF;
        seen.black_side = pixels[size_t(y) * kWidth + kWidth / 2 - 1] & 0xFF;
        seen.outside = pixels[size_t(y) * kWidth + size_t(r.right) + 40] & 0xFF;
        delete menu;
        return seen;
    };
    const seen_t plain = shown(false);
    const seen_t blurred = shown(true);
    EXPECT_FALSE(plain.backdrop) << "a core without its backdrop";
    EXPECT_TRUE(blurred.backdrop) << "the choice over the camp has no backdrop";
    EXPECT_EQ(plain.outside, 0xFFu);
    EXPECT_EQ(blurred.outside, 0xFFu) << "the blur reached past the menu";
    EXPECT_EQ(plain.white_side, 0xFFu);
    EXPECT_EQ(plain.black_side, 0u);
    // Each half bleeds into the other across the edge.
    EXPECT_LT(blurred.white_side + 64, plain.white_side) << "the white side stayed sharp: " << blurred.white_side;
    EXPECT_GT(blurred.black_side, plain.black_side + 32) << "the black side stayed sharp: " << blurred.black_side;
    camp.reset();
    ClearScriptObjects(nullptr);
}

// On a screen of another shape (1280 x 1024: the picture's box from row 152 to row 872, the menus'
// own screen still 1280 x 720) a long choice gets the rows that lie between the box's top and the
// text band over the message window, both rows of the back buffer: the nine it gets on a 16:9
// screen, centred as there (counted from the top of the menus' own screen it took fourteen).
TEST_F(SceneAnswersWindow, OnAScreenOfAnotherShapeAChoiceStopsAboveTheTextBand)
{
    struct screen_t {
        const char* name;
        tovel::host::int_rect_t box;
        int height;
        int rows;
    };
    const screen_t screens[] = {{"16:9", {0, 0, 1280, 720}, 720, 9}, {"5:4", {0, 152, 1280, 872}, 1024, 9}};
    // The demo's message frame: the text band is its windows'.
    marovel::test::use_program_folder(marovel::test::build_path(L"demo"));
    ScriptContext* c = GetScriptContext();
    std::string choose = "_select(1, false, 0";
    for (int i = 1; i <= 16; ++i)
        choose += ", 'Road " + std::to_string(i) + "'";
    choose += ")";
    for (const screen_t& screen : screens) {
        SCOPED_TRACE(screen.name);
        tovel::host::record.game_area = screen.box;
        tovel::host::record.screen_size = {1280, screen.height};
        ui::host().visible_screen = RECT{0, 0, 1280, 720};
        // The windows are laid out again in this box.
        SetMessageFrame(L"message", CurrentMessageWindow().back_name, true);
        ASSERT_TRUE(CreateMessageFrame());
        ShowWaitingPage();
        ASSERT_TRUE(IsMessageWindowReady());
        const int band = GetButtonBar().text_band_limit;
        ASSERT_GT(band, screen.box.top);
        ASSERT_TRUE(RunScriptBuffer(c->state, c->error_handler, choose.data(), choose.size(), L"test chunk"));
        ASSERT_FALSE(CMenu::List().empty()) << "no choice";
        CMenu* menu = CMenu::List().back();
        const int h = int(1.2 * MessageBaseTextSize());
        // The room between the box's top and the band, less four rows.
        EXPECT_EQ((band - screen.box.top) / h - 4, screen.rows) << "band " << band << ", row " << h;
        EXPECT_EQ(menu->height, h * screen.rows) << "band " << band << ", row " << h;
        EXPECT_EQ(menu->y, (720 - menu->height) / 2);
        delete menu;
    }
    SetMessageFrame(L"", CurrentMessageWindow().back_name, true);
    tovel::host::record.game_area = {0, 0, int(kWidth), int(kHeight)};
    tovel::host::record.screen_size = {int(kWidth), int(kHeight)};
}

// The centre pixel of the back buffer after the scene alone is drawn.
uint32_t scene_centre()
{
    DrawScriptScene(1.0);
    const std::vector<uint32_t> pixels = marovel::test::read_back_buffer(kWidth, kHeight);
    return pixels[size_t(kHeight / 2) * kWidth + kWidth / 2] & 0xFFFFFF;
}

// A capture with a refresh interval copies the screen into its picture again each time the
// interval has run out, in the script process's draw.
TEST_F(SceneAnswersWindow, TheCaptureRefreshCopiesTheScreenAtItsInterval)
{
    ScriptContext* c = GetScriptContext();
    ClearScriptObjects(nullptr);
    ASSERT_EQ(CreateColorLayer(L"RED", 0xFFFF0000, 0, int(kWidth), int(kHeight)), S_OK);
    ASSERT_EQ(scene_centre(), 0xFF0000u);
    const std::string capture = "_capture('SHOT', nil, 1, 5, 0.25)";
    ASSERT_TRUE(RunScriptBuffer(c->state, c->error_handler, capture.data(), capture.size(), L"test chunk"));
    // A blue plane over the capture: the screen turns blue, the captured picture is still red.
    ASSERT_EQ(CreateColorLayer(L"BLUE", 0xFF0000FF, 10, int(kWidth), int(kHeight)), S_OK);
    CProcess* script = GetTopProcess();
    ASSERT_NE(script, nullptr);
    auto frame = [script] {
        RunProcessPass(1.0 / 60);
        script->Draw();
    };
    auto captured = [] {
        ClearScriptObjects(L"BLUE");
        const uint32_t seen = scene_centre();
        EXPECT_EQ(CreateColorLayer(L"BLUE", 0xFF0000FF, 10, int(kWidth), int(kHeight)), S_OK);
        return seen;
    };
    frame();
    EXPECT_EQ(captured(), 0xFF0000u) << "the capture refreshed before its interval ran out";
    for (int i = 0; i < 16; ++i)
        frame();
    EXPECT_GE(GetCaptureTimer().duration, 0.25);
    EXPECT_EQ(captured(), 0x0000FFu) << "the capture kept its old picture past its interval";
}

} // namespace
