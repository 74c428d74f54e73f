// The frame step asks the window system for the focus, the pointer and the Ctrl key once a frame,
// and the registry for a custom key table that is not stored at most once a frame: every reader
// of one frame gets the same answers, a focus change, a move of the mouse or a press of Ctrl made
// while a frame runs is seen on the next frame, and a table another program stores while the game runs on the next
// frame or, when the registry's notice of it comes late, the one after. A move the game makes of
// the pointer is read at once. The system cursor is set when the game wants another than it set
// last, and again when Windows asks the window for it (WM_SETCURSOR).
#include "app/cursor.h"
#include "app/frame_step.h"
#include "app/main_window.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "input_audio/input/frame_input.h"
#include "script_scene/message/reading_modes.h"
#include "tests/support/key_input.h"
#include "tests/support/message_pump.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double g_now = 100.0;
double test_now() { return g_now; }
void no_sleep(unsigned) {}

// What a frame's callback does, frame by frame.
std::vector<std::function<void()>> g_frames;
std::size_t g_frame = 0;
void run_frame_part(void*)
{
    if (g_frame < g_frames.size())
        g_frames[g_frame]();
    ++g_frame;
}

HWND make_popup(int x)
{
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, x, 0, 64, 64, nullptr, nullptr, nullptr,
                           nullptr);
}

class FrameInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main_ = make_popup(0);
        ASSERT_NE(main_, nullptr);
        D3D_SetMainWindow(main_);
        ASSERT_TRUE(D3D_CreateApplication(false));
        const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(main_, 64, 64, false);
        ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
        shell::state().main_window = main_;
        tovel::host::record.main_window = main_;
        SetFrameClock(FrameClock{test_now, no_sleep});
        AddPerFrameCallback(run_frame_part, nullptr, 0);
        g_frames.clear();
        g_frame = 0;
    }
    void TearDown() override
    {
        UnregisterPerFrameCallback(run_frame_part, nullptr);
        ResetFrameStep();
        g_frames.clear();
        shell::state().main_window = nullptr;
        tovel::host::record.main_window = nullptr;
        D3D_ReleaseApplication();
        D3D_SetMainWindow(nullptr);
        DestroyWindow(main_);
    }
    void run_frames()
    {
        while (g_frame < g_frames.size()) {
            const std::size_t before = g_frame;
            g_now += 0.02;
            FrameStep(true);
            ASSERT_EQ(g_frame, before + 1) << "the frame step ran no frame";
        }
    }
    HWND main_ = nullptr;
};

TEST_F(FrameInputTest, AFocusChangeInsideAFrameIsSeenOnTheNextFrame)
{
    HWND other = make_popup(100);
    ASSERT_NE(other, nullptr);
    SetActiveWindow(main_);
    ASSERT_EQ(GetActiveWindow(), main_);
    std::vector<bool> active;
    g_frames = {
        [&] {
            active.push_back(tovel::host::main_window_active());
            SetActiveWindow(other);
            ASSERT_EQ(GetActiveWindow(), other);
            active.push_back(tovel::host::main_window_active());
            EXPECT_EQ(tovel::input::ActiveWindow(), main_);
        },
        [&] {
            active.push_back(tovel::host::main_window_active());
            EXPECT_EQ(tovel::input::ActiveWindow(), other);
            SetActiveWindow(main_);
        },
        [&] { active.push_back(tovel::host::main_window_active()); },
    };
    run_frames();
    EXPECT_EQ(active, (std::vector<bool>{true, true, false, true}));
    // Outside a frame every read asks.
    SetActiveWindow(other);
    EXPECT_EQ(tovel::input::ActiveWindow(), other);
    SetActiveWindow(main_);
    EXPECT_EQ(tovel::input::ActiveWindow(), main_);
    DestroyWindow(other);
}

// A popup of a window class the game's own window procedure answers, as the game's window is.
HWND make_game_window(int x)
{
    static const ATOM kind = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = MainWndProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"FrameInputTestGameWindow";
        return RegisterClassW(&c);
    }();
    if (!kind)
        return nullptr;
    return CreateWindowExW(0, L"FrameInputTestGameWindow", L"", WS_POPUP | WS_VISIBLE, x, 0, 64, 64, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The game's window knows from its own activation and deactivation messages when it is the active
// window: whatever moves the activation (another window of the game's, none, hiding, showing,
// destroying the game's window, a new window that takes it), a read, the frame's first one or one
// outside a frame, gives what the system says.
TEST_F(FrameInputTest, TheActiveWindowReadIsTheSystemsWhereverTheActivationMoves)
{
    const shell::ShellState saved = shell::state();
    HWND game = make_game_window(200);
    HWND other = make_popup(100);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(other, nullptr);
    HWND late = nullptr;
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Step> steps{
        {"the game's window activated", [&] { SetActiveWindow(game); }},
        {"another window activated", [&] { SetActiveWindow(other); }},
        {"the game's window again", [&] { SetActiveWindow(game); }},
        {"no window activated", [&] { SetActiveWindow(nullptr); }},
        {"the game's window once more", [&] { SetActiveWindow(game); }},
        {"the game's window hidden", [&] { ShowWindow(game, SW_HIDE); }},
        {"the game's window shown", [&] { ShowWindow(game, SW_SHOW); SetActiveWindow(game); }},
        {"a new window that takes the activation", [&] { late = make_popup(300); }},
        {"the game's window, then the new one destroyed", [&] { SetActiveWindow(game); DestroyWindow(late); }},
        {"the game's window destroyed", [&] { SetActiveWindow(game); DestroyWindow(game); }},
    };
    std::size_t step = 0;
    auto check = [&] {
        const HWND system = GetActiveWindow();
        EXPECT_EQ(tovel::input::ActiveWindow(), system) << steps[step].what << ", the frame's first read";
        EXPECT_EQ(tovel::input::ActiveWindow(), system) << steps[step].what << ", a later read of the frame";
    };
    for (step = 0; step < steps.size(); ++step) {
        steps[step].act();
        EXPECT_EQ(tovel::input::ActiveWindow(), GetActiveWindow()) << steps[step].what << ", outside a frame";
        g_frames.push_back(check);
        run_frames();
    }
    // Inside a frame the frame's reading holds: the deactivation is seen on the next frame.
    game = make_game_window(200);
    ASSERT_NE(game, nullptr);
    SetActiveWindow(game);
    ASSERT_EQ(GetActiveWindow(), game);
    std::vector<HWND> seen;
    g_frames.push_back([&] {
        seen.push_back(static_cast<HWND>(tovel::input::ActiveWindow()));
        SetActiveWindow(other);
        seen.push_back(static_cast<HWND>(tovel::input::ActiveWindow()));
    });
    g_frames.push_back([&] { seen.push_back(static_cast<HWND>(tovel::input::ActiveWindow())); });
    run_frames();
    EXPECT_EQ(seen, (std::vector<HWND>{game, game, other}));
    DestroyWindow(game);
    DestroyWindow(other);
    // The game's procedure asked to quit when its window was destroyed; this program goes on.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    shell::state() = saved;
}

TEST_F(FrameInputTest, AMouseMoveInsideAFrameIsSeenOnTheNextFrameAndTheGamesOwnMoveAtOnce)
{
    std::vector<POINT> seen;
    auto read = [&] {
        POINT p{};
        EXPECT_TRUE(tovel::input::PointerOnScreen(p));
        seen.push_back(p);
    };
    ASSERT_TRUE(SetCursorPos(10, 12));
    g_frames = {
        [&] {
            read();
            SetCursorPos(20, 22);  // the player's mouse
            read();
            tovel::core::core_registry_move_pointer(30, 32);  // the game's own move
            read();
            SetCursorPos(40, 42);
            read();
        },
        [&] { read(); },
    };
    run_frames();
    const std::vector<std::pair<LONG, LONG>> expected{{10, 12}, {10, 12}, {30, 32}, {30, 32}, {40, 42}};
    std::vector<std::pair<LONG, LONG>> got;
    for (const POINT& p : seen)
        got.emplace_back(p.x, p.y);
    EXPECT_EQ(got, expected);
}

// The reading modes' skip test reads Ctrl through the frame: each reader of a frame (the skip flag
// before and after the script's input, the text's reveal, the enter cursor's place) sees the key as
// the frame first read it.
TEST_F(FrameInputTest, ACtrlPressOrReleaseInsideAFrameIsSeenOnTheNextFrame)
{
    auto system_down = [] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; };
    auto press = [&](bool down) {
        marovel::test::key_event(VK_CONTROL, !down);
        ASSERT_TRUE(marovel::test::wait_until([&] { return system_down() == down; }));
    };
    press(false);
    std::vector<bool> seen;
    auto read = [&] {
        seen.push_back(tovel::input::CtrlKeyDown());
        seen.push_back(SkipInputs::Current().ctrl_down);
    };
    g_frames = {
        [&] {
            read();
            press(true);
            read();
        },
        [&] {
            read();
            press(false);
            read();
        },
        [&] { read(); },
    };
    run_frames();
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false, true, true, true, true, false, false}));
    // Outside a frame every read asks.
    press(true);
    EXPECT_TRUE(tovel::input::CtrlKeyDown());
    press(false);
    EXPECT_FALSE(tovel::input::CtrlKeyDown());
}

// Stores the custom key table as another program would: reg.exe, a process of its own.
bool store_table_from_another_program(const std::int32_t (&table)[kCustomKeyCount])
{
    std::wstring hex;
    for (std::int32_t v : table)
        for (int b = 0; b < 4; ++b) {
            wchar_t two[3];
            std::swprintf(two, 3, L"%02X", unsigned(std::uint32_t(v) >> (8 * b)) & 0xFFu);
            hex += two;
        }
    std::wstring command = L"reg.exe add \"HKCU\\Software\\QuillaneWorks\\marovel_4_trial\\custom\" /v KeyCustom "
                           L"/t REG_BINARY /f /d " + hex;
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        return false;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code == 0;
}

constexpr const wchar_t* kCustomSection = L"Software\\QuillaneWorks\\marovel_4_trial\\custom";

bool custom_section_exists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCustomSection, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST_F(FrameInputTest, ACustomKeyTableAnotherProgramStoresWhileTheGameRunsIsReadOnTheNextFrame)
{
    // The section is left as it was found: a frame that finds no section asks the registry less.
    const bool section_existed = custom_section_exists();
    RegDeleteSetting(L"custom", L"KeyCustom");
    ResetCustomKeyTable();
    std::int32_t table[kCustomKeyCount];
    for (int i = 0; i < kCustomKeyCount; ++i)
        table[i] = 0x41 + i;
    std::vector<std::int32_t> seen;
    std::vector<std::int32_t> after[2];
    g_frames = {
        [&] { seen.push_back(GetCustomKey(0)); },
        [&] {
            seen.push_back(GetCustomKey(0));
            ASSERT_TRUE(store_table_from_another_program(table));
            seen.push_back(GetCustomKey(1));
        },
        [&] {
            after[0].push_back(GetCustomKey(1));
            after[0].push_back(GetCustomKey(6));
        },
        [&] {
            after[1].push_back(GetCustomKey(1));
            after[1].push_back(GetCustomKey(6));
        },
    };
    run_frames();
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 0, 0}));
    // The registry's notice of the other program's change reaches the game on the system's thread
    // pool, as a rule before that program has ended, so the next frame reads the table; the frame
    // after it at the latest, and each frame sees it whole or not at all.
    const std::vector<std::int32_t> read{0x42, 0x47}, none{0, 0};
    EXPECT_EQ(after[1], read);
    EXPECT_TRUE(after[0] == read || after[0] == none) << after[0][0] << " " << after[0][1];
    RegDeleteSetting(L"custom", L"KeyCustom");
    if (!section_existed)
        RegDeleteKeyW(HKEY_CURRENT_USER, kCustomSection);
    ResetCustomKeyTable();
}

TEST_F(FrameInputTest, TheSystemCursorIsSetWhenItChangesAndWhenWindowsAsksForIt)
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    ForgetSystemCursor();
    SetSystemCursor(arrow);
    EXPECT_EQ(GetCursor(), arrow);
    SetCursor(beam);  // another window of the thread showed its own
    SetSystemCursor(arrow);
    EXPECT_EQ(GetCursor(), beam) << "the cursor the game set last was set again";
    // Windows asks the game's window over its client area: the game's cursor comes back.
    EXPECT_EQ(MainWndProc(main_, WM_SETCURSOR, WPARAM(main_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(GetCursor(), arrow);
    // Over the window's frame Windows shows its own, and the game's next wish sets its cursor again.
    MainWndProc(main_, WM_SETCURSOR, WPARAM(main_), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
    SetCursor(beam);
    SetSystemCursor(arrow);
    EXPECT_EQ(GetCursor(), arrow);
    SetSystemCursor(nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
    ForgetSystemCursor();
}

} // namespace
