// The main window's procedure: who sees a message first (the disguise, the top process), the
// pause state in step with activation, moving and menus, the full-screen window's guard against
// system commands, and the program's own messages.
#include "app/toolkit_link.h"
#include "ui/legacy/menu_keys.h"
#include "ui/menu2/widgets.h"
#include "app/main_window.h"
#include "app/scene_state.h"
#include "app/resource_figures.h"
#include "app/effects_question.h"
#include "app/camp_status_question.h"
#include "app/test_start.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/object_points.h"
#include "locale/resource_ids.h"

#include "app/commands.h"
#include "app/cursor.h"
#include "camp/core/battle_options.h"
#include "app/dialog_utils.h"
#include "app/dialogs/info_dialogs.h"
#include "app/disguise.h"
#include "app/frame_step.h"
#include "app/frame_watch.h"
#include "app/graphics_switches.h"
#include "engine/process/process.h"
#include "app/shell_globals.h"
#include "input_audio/input/key_config.h"
#include "app/shell_text.h"
#include "foundation/log/debug_log.h"
#include "graphics/d3d_app.h"
#include "foundation/platform/locks.h"
#include "input_audio/input/frame_input.h"
#include "input_audio/input/input_state.h"
#include "input_audio/sound/dsound_device.h"
#include "menus/system_menus.h"
#include "script_scene/system_flags.h"
#include "script/LuaScript.h"
#include "app/process/scene.h"

#include <mmsystem.h>
#include <dsound.h>

#include <imm.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UINT_PTR kReacquireTimer = 0x5EAC;

// Ends the program without asking. The flags are set first, because DestroyWindow sends WM_DESTROY
// from inside the call and handlers running then must already see the shutdown.
void quit_window(HWND window)
{
    auto& st = shell::state();
    st.exit_requested = true;
    st.shutting_down = true;
    // A minimized window does not have its normal rectangle, so it is restored before the position
    // is saved. In full-screen mode there is no window position worth saving.
    if (st.windowed_style && st.letter_box_valid) {
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        if (!IsWindowVisible(window))
            ShowWindow(window, SW_SHOW);
        SaveWindowRect();
    }
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
}

// Looping sounds stopped by a pause, played again when the game resumes.
std::vector<DSSound*> g_paused_loops;

// Stops looping sounds on a pause and restarts them on resume. One-shot sounds are left alone. The
// list holds plain pointers that it does not own, and the sound lock covers the whole walk over
// the device's sounds.
void follow_pause_with_sounds(bool paused)
{
    DirectSound* device = GetDirectSound();
    if (!device)
        return;
    scoped_critical_section hold(GetSoundLock());
    if (paused) {
        for (DSSound* sound : device->sounds) {
            if (!(sound->GetStatus() & DSBSTATUS_LOOPING))
                continue;
            sound->Stop();
            // Pauses can follow each other without a resume between them. The search keeps a sound
            // from entering the list twice.
            if (std::find(g_paused_loops.begin(), g_paused_loops.end(), sound) == g_paused_loops.end())
                g_paused_loops.push_back(sound);
        }
        return;
    }
    for (DSSound* sound : g_paused_loops)
        if (IsSoundAlive(sound, false))
            sound->Play(true);
    g_paused_loops.clear();
}

// Which window took the focus from the game's: its class, its title and its process (the game's
// own or another program's), so that a lost focus in a log names its cause.
void log_window_taking_focus()
{
    const HWND front = GetForegroundWindow();
    wchar_t class_name[64] = L"", title[64] = L"";
    DWORD process = 0;
    // Windows can report no foreground window while the focus is changing; the strings then stay
    // empty and the log says so.
    if (front) {
        GetClassNameW(front, class_name, 64);
        GetWindowTextW(front, title, 64);
        GetWindowThreadProcessId(front, &process);
    }
    debug_printf("main window: the focus went to %s (class \"%ls\", title \"%ls\", %s)", front ? "a window" : "no window",
                 class_name, title, !front ? "no process" : process == GetCurrentProcessId() ? "the game's own" : "another program's");
}

// Derives the active and paused states from a focus change, then brings sounds, scripts and input
// devices into line with them. A windowed game can count as active without focus, so the state
// that is stored may differ from becoming_active.
void on_activation(HWND window, bool becoming_active)
{
    auto& st = shell::state();
    // Activation messages can arrive before the graphics application exists; nothing is there to
    // pause yet.
    if (!D3D_GetApplication())
        return;
    bool active = becoming_active;
    bool running_inactive = false;
    if (!st.windowed_style) {
        // While a full-screen game is quitting, a focus change must not show or minimize the
        // window again.
        if (st.exit_requested)
            return;
        if (becoming_active) {
            if (IsIconic(window))
                ShowWindow(window, SW_SHOW);
        } else {
            // A full-screen window is minimized when it loses the focus. A disguise, even one
            // still being built, may choose another show command.
            TDISGUISE* d = CurrentDisguise() ? CurrentDisguise() : DisguiseUnderConstruction();
            ShowWindow(window, d ? d->FilterShowCommand(SW_SHOWMINIMIZED) : SW_SHOWMINIMIZED);
        }
    } else if (!becoming_active) {
        // With PauseInactive off, a window that is still visible on the desktop keeps running
        // without focus. A minimized one pauses regardless of the setting.
        if (!shell::settings().PauseInactive && !IsIconic(window)) {
            active = true;
            running_inactive = true;
        }
    }
    // A change of focus is written down: a window without focus may pause the game (or, when
    // it runs on, no longer receive the player's keys), which the log then tells from a stop.
    if ((st.window_active != 0) != active || running_inactive) {
        debug_printf("main window: %s%s", becoming_active ? "focus gained" : "focus lost",
                     active ? (running_inactive ? "; the game runs on" : "") : "; the game pauses");
        if (!becoming_active)
            log_window_taking_focus();
    }
    // The log test above compares with the old value, so the new one is stored after it.
    st.window_active = active ? 1 : 0;
    shell::write_main_dword(L"SafetyPause", running_inactive ? 1 : 0);
    // Losing activity always pauses, but gaining it resumes only without a disguise. Under a
    // disguise the pause state is left as it was.
    if (!st.window_active)
        st.paused = 1;
    else if (!IsDisguiseActive())
        st.paused = 0;
    // The steps from here on read the final st.paused and st.window_active, so they must follow
    // the assignments above.
    follow_pause_with_sounds(st.paused != 0);
    ScriptSoundPause(st.paused != 0);
    DIApplication::SetAcquire(7, st.window_active != 0);
    // Key states are synchronized on becoming active, since keys may have changed while the
    // devices were not acquired.
    if (st.window_active)
        DIApplication::SyncKeyState(st.paused != 0);
}

// A window without an input context has nothing to close. A context that was obtained has to be
// released again, whether or not the input method was open.
void close_ime_if_open(HWND window)
{
    HIMC context = ImmGetContext(window);
    if (!context)
        return;
    if (ImmGetOpenStatus(context))
        ImmSetOpenStatus(context, FALSE);
    ImmReleaseContext(window, context);
}

// Builds the full-screen menu once and keeps it until WM_DESTROY. The loaded copy becomes a
// submenu of the popup, so destroying the popup destroys the copy too.
void build_fullscreen_popup()
{
    auto& st = shell::state();
    if (st.fullscreen_popup)
        return;
    HMENU copy = LoadMenuW(st.instance, MAKEINTRESOURCEW(IDR_WINDOW_MENU));
    if (!copy)
        return;
    shell::localize_menu(copy, "151");
    st.fullscreen_popup = CreatePopupMenu();
    AppendMenuW(st.fullscreen_popup, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(copy), L"Menu");
    AppendMenuW(st.fullscreen_popup, MF_SEPARATOR, 0, nullptr);
    wchar_t back[256];
    swprintf(back, 256, L"%ls(&R)", shell::text_or_empty(226));
    AppendMenuW(st.fullscreen_popup, MF_STRING, 41042, back);
}

void CALLBACK ReacquireInputTimer(HWND window, UINT, UINT_PTR id, DWORD)
{
    // Returning without KillTimer lets the timer fire again, so the attempt repeats until the
    // window is active. After one successful run it is removed.
    if (!shell::state().window_active)
        return;
    DIApplication::SetAcquire(7, true);
    DIApplication::SyncKeyState(false);
    KillTimer(window, id);
}

// Handles what must come before the top process. With *done set, the returned value is final;
// otherwise it is ignored and the message travels on, even if a case here has already acted on it.
LRESULT first_stage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool* done)
{
    auto& st = shell::state();
    *done = false;
    switch (message) {
    case WM_CREATE:
        st.exit_requested = false;
        SetWindowTextW(window, shell::product_title().c_str());
        // The message is posted rather than sent, so it is handled after window creation has
        // finished.
        PostMessageW(window, shell::kMsgCreated, 0, 0);
        break;
    case WM_DESTROY:
        st.exit_requested = true;
        break;
    case WM_SIZE:
        if (wparam == SIZE_RESTORED) {
            // Activation is sent, not posted: the pause state has changed before this WM_SIZE goes
            // on to the later handlers.
            SendMessageW(window, shell::kMsgActivation, 1, 0);
            MSG queued{};
            // Dragging a border produces many WM_SIZE messages. Looking without removing keeps at
            // most one refresh from this place waiting in the queue.
            if (!PeekMessageW(&queued, window, shell::kMsgDpiRefresh, shell::kMsgDpiRefresh, PM_NOREMOVE))
                PostMessageW(window, shell::kMsgDpiRefresh, 2, 0);
        } else if (wparam == SIZE_MINIMIZED) {
            SendMessageW(window, shell::kMsgActivation, 0, 0);
        }
        break;
    case WM_ACTIVATE:
        // The click that brings the window to the front also arrives as a button message. The flag
        // lets that message be swallowed further down, so it does not act in the game.
        if (LOWORD(wparam) == WA_CLICKACTIVE)
            st.click_activation = 1;
        if (LOWORD(wparam) != WA_INACTIVE && !IsDisguiseActive())
            close_ime_if_open(window);
        break;
    case WM_ACTIVATEAPP:
        SendMessageW(window, shell::kMsgActivation, wparam, 0);
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        // Windows normally limits a window to about the size of the desktop. The largest positive
        // values lift that limit.
        info->ptMaxSize = POINT{0x7FFFFFFF, 0x7FFFFFFF};
        info->ptMaxTrackSize = POINT{0x7FFFFFFF, 0x7FFFFFFF};
        *done = true;
        return 0;
    }
    case WM_SETCURSOR:
        // Returning TRUE tells Windows that the cursor is set. Without it, the default handling
        // would put the class cursor back.
        if (reinterpret_cast<HWND>(wparam) == window && LOWORD(lparam) == HTCLIENT && AnswerSetCursor()) {
            *done = true;
            return TRUE;
        }
        // Over the window's frame Windows shows its own cursors.
        ForgetSystemCursor();
        break;
    case WM_NCMOUSEMOVE:
        // Over the frame the hardware cursor is hidden and the arrow set, so that the two do not
        // show together.
        if (IsHardwareColorCursorUsable()) {
            ShowHardwareCursor(false, true);
            SetSystemCursor(LoadCursorW(nullptr, IDC_ARROW));
            *done = true;
            return 0;
        }
        break;
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits of wParam itself. Dragging the title bar sends 0xF012,
        // which the mask turns into SC_MOVE, 0xF010; an unmasked comparison would miss it.
        UINT command = UINT(wparam & 0xFFF0);
        // Screen saver and monitor power-down are refused in both window modes, because a player
        // may go long without touching the mouse or keyboard.
        if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) {
            *done = true;
            return 0;
        }
        // A visible full-screen window must not be moved, sized or minimized by system commands. A
        // minimized one is exempt, as it could not be restored otherwise.
        if (!st.windowed_style && IsWindowVisible(window) && !IsIconic(window) && command != SC_CLOSE &&
            command != SC_ARRANGE) {
            *done = true;
            return 0;
        }
        break;
    }
    case WM_MOUSEMOVE: {
        if (CursorImageDrawn())
            SetSystemCursor(nullptr);
        if (IsHardwareColorCursorUsable()) {
            ShowHardwareCursor(true, true);
            if (IDirect3DDevice9Ex* device = D3D_GetDevice()) {
                POINT p{};
                GetCursorPos(&p);
                device->SetCursorPosition(p.x, p.y, D3DCURSOR_IMMEDIATE_UPDATE);
            }
        }
        if (!st.windowed_style) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(window, &p);
            bool buttons = (wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
            // Touching the top edge in full-screen mode brings up the menu. A held button prevents
            // it, so a drag to the edge does not open it. The command is posted and runs after
            // this message is done; building the popup again is harmless, as it returns at once.
            if (p.y <= 0 && !buttons && (!IsDisguiseActive() || shell::settings().FullScreenDisguiseType == 1)) {
                build_fullscreen_popup();
                PostMessageW(window, WM_COMMAND, 41041, 0);
            }
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (st.click_activation) {
            st.click_activation = 0;
            // The click is dropped, but the key state still has to learn about the button that is
            // down.
            DIApplication::SyncKeyState(st.paused != 0);
            *done = true;
            return 0;
        }
        break;
    case WM_ENTERSIZEMOVE:
        // Moving or sizing runs a loop of its own until the button is let go.
        FrameWatchBeat(true);
        st.paused = 1;
        break;
    case WM_EXITSIZEMOVE:
        // A disguise keeps the game paused after the move; without one it runs on.
        if (!IsDisguiseActive())
            st.paused = 0;
        break;
    case WM_DPICHANGED:
        OnWindowDpiChanged(window, HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
        *done = true;
        return 1;
    case WM_IME_NOTIFY:
        // The input method is closed by a posted message, so this happens after its own
        // notification has returned.
        if (wparam == IMN_OPENSTATUSWINDOW || wparam == IMN_SETOPENSTATUS)
            PostMessageW(window, shell::kMsgCloseIme, 0, 0);
        break;
    case shell::kMsgActivation:
        on_activation(window, wparam != 0);
        break;
    case shell::kMsgDpiRefresh:
        OnWindowDpiChanged(window, 0, nullptr);
        break;
    case shell::kMsgSettingsChanged:
        // An open battle options menu redraws its rows.
        tovel::camp::notify_settings_changed();
        break;
    case shell::kMsgReacquire:
        // Setting a timer with the same id replaces the running one, so repeated requests restart
        // the 10 ms wait and do not add up.
        if (DIApplication::Get())
            SetTimer(window, kReacquireTimer, 10, ReacquireInputTimer);
        break;
    default:
        break;
    }
    return 0;
}

// Gets the messages that neither the first stage nor the top process took. Cases that return end
// the message here; those that break still receive the default handling of Windows.
LRESULT second_stage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& st = shell::state();
    switch (message) {
    case shell::kMsgQuit:
        quit_window(window);
        return 0;
    case shell::kMsgWait: {
        // Any process can post this message: a wait never holds the window longer than
        // kMaxWaitMs, whatever wParam says.
        const DWORD ms = DWORD(std::min<WPARAM>(wparam, shell::kMaxWaitMs));
        if (lparam == 0) {
            Sleep(ms);
        } else {
            // A nonzero lParam makes the wait end early once another window comes to the front.
            // The time is rounded up to steps of 80 ms: 200 gives (200 + 79) / 80 = 3 steps.
            for (DWORD steps = (ms + 79) / 80; steps > 0 && GetForegroundWindow() == window; --steps)
                Sleep(80);
        }
        return 0;
    }
    case shell::kMsgMessageBox: {
        // Any process can post this message: only a request this program registered is shown.
        auto request = TakeMessageBoxRequest(lparam);
        if (!request)
            return 0;
        // MessageBoxW runs its own message loop and returns after the answer. Dialog mode must
        // cover the whole of that time and be ended afterwards.
        EnableDialogBox(true);
        int answer = MessageBoxW(request->owner, request->text.c_str(), request->caption.c_str(), request->flags);
        EnableDialogBox(false);
        // Quitting is posted, so the window is destroyed from a fresh message and not from inside
        // this handler.
        if (answer == request->quit_answer)
            PostMessageW(window, shell::kMsgQuit, 0, 0);
        return 0;
    }
    case shell::kMsgModeError: {
        INT_PTR answer = ShowScreenModeErrorDialog(window, lparam != 0);
        if (answer == IDNO)
            PostMessageW(window, shell::kMsgQuit, 0, 0);
        return 0;
    }
    case shell::kMsgCloseIme:
        if (!IsDisguiseActive())
            close_ime_if_open(window);
        return 1;
    case shell::kMsgTextInput: {
        auto request = FindTextInputRequest(lparam);
        if (!request)
            return 0;
        // The state is 1 while the dialog is open and becomes 3 after it has closed, so the two
        // assignments must enclose the call.
        request->state = 1;
        EnableDialogBox(true);
        RunTextInputDialog(window, *request);
        EnableDialogBox(false);
        request->state = 3;
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted. Without the pair, Windows would keep sending
        // WM_PAINT, even when the frame loop is not running and nothing is drawn.
        BeginPaint(window, &ps);
        if (st.loop_running)
            RedrawFrame(false);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_CLOSE: {
        if (TDISGUISE* d = CurrentDisguise()) {
            // The disguise has asked already: 1 keeps the game, 2 goes on to the game's own
            // question, anything else quits at once.
            const int answer = d->ConfirmExit(nullptr, nullptr, 0, false);
            if (answer == 1)
                return 0;
            if (answer != 2) {
                quit_window(window);
                return 0;
            }
        }
        // The question that follows needs a visible window, so a minimized or hidden one is
        // brought back first.
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        else if (!IsWindowVisible(window))
            ShowWindow(window, SW_SHOWNA);
        // Exit from the window menu and the leave request close without asking.
        if (st.exit_requested) {
            quit_window(window);
            return 0;
        }
        // Returning 0 here keeps the window open. The default handling of WM_CLOSE would destroy
        // it without waiting for an answer.
        pre_quit();
        return 0;
    }
    case WM_DESTROY:
        st.window_destroyed = true;
        st.shutting_down = true;
        // The popup is not attached to the window, so Windows does not free it along with it.
        // Clearing the handle prevents a second destruction.
        if (st.fullscreen_popup) {
            DestroyMenu(st.fullscreen_popup);
            st.fullscreen_popup = nullptr;
        }
        PostQuitMessage(0);
        return DefWindowProcW(window, message, wparam, lparam);
    case WM_KEYDOWN:
        // The Pause key toggles the pause and cancels a pending single step. Under a disguise it
        // has no effect here, so the disguise's pause cannot be lifted with it.
        if (wparam == VK_PAUSE && !IsDisguiseActive()) {
            st.single_step = 0;
            st.paused = !st.paused;
            return 0;
        }
        // Space while paused lifts the pause with single_step set, which tells this case apart
        // from an ordinary resume. While the game runs, Space goes on to the default handling.
        if (wparam == VK_SPACE && st.paused && !IsDisguiseActive()) {
            st.single_step = 1;
            st.paused = 0;
            return 0;
        }
        break;
    case WM_KEYUP:
        // Windows reports Print Screen on release and normally sends no WM_KEYDOWN for it. The
        // high bit of GetKeyState says that Shift is held.
        if (wparam == VK_SNAPSHOT && (GetKeyState(VK_SHIFT) & 0x8000)) {
            debug_printf("%s", "");
            if (ScriptContext* context = GetScriptContext())
                DumpScriptCallStack(*context);
            DumpSaveInformation();
            return 0;
        }
        break;
    case WM_CHAR:
        tovel::data::record_typed_character(char(wparam));
        break;
    case WM_ENTERIDLE:
        // A menu's or a dialog's own loop waits for input: the message loop is away, not stuck.
        FrameWatchBeat(true);
        break;
    case WM_ENTERMENULOOP:
        FrameWatchBeat(true);
        // An open menu pauses the game and releases the input devices, so that mouse and keys work
        // the menu and not the game.
        st.paused = 1;
        DIApplication::SetAcquire(7, false);
        DrawMenuBar(window);
        break;
    case WM_EXITMENULOOP:
        // The pause ends with the menu unless a disguise is active. The key state is synchronized
        // in either case, because keys pressed in the menu were not seen by the game.
        if (!IsDisguiseActive())
            st.paused = 0;
        DIApplication::SyncKeyState(false);
        break;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(window, reinterpret_cast<HMENU>(wparam));
        return 0;
    case WM_COMMAND: {
        LRESULT result = 0;
        // When the command was handled, its own result is returned; an unknown one falls through
        // to Windows.
        if (OnWindowCommand(window, wparam, lparam, &result))
            return result;
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Passes a message through the layers in a fixed order: registered queries, disguise, input
// devices, toolkit, first stage, top process, second stage. The registered messages come first, so
// no disguise or process can swallow them.
LRESULT dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Processes that register the same text get the same number for the session, which lets
    // another program send these messages. The numbers are fetched once.
    static const UINT frames_message = RegisterWindowMessageW(kPresentedFramesMessage);
    static const UINT front_message = RegisterWindowMessageW(kMenuFrontMessage);
    static const UINT battle_message = RegisterWindowMessageW(kBattleWaitsMessage);
    static const UINT objects_message = RegisterWindowMessageW(kBattleObjectsMessage);
    static const UINT look_message = RegisterWindowMessageW(kBattleLookMessage);
    // Registration returns 0 on failure, and 0 is also WM_NULL. The second test keeps a failed
    // registration from answering that message.
    if (message == frames_message && frames_message != 0)
        return LRESULT(PresentedFrameCount());
    if (message == front_message && front_message != 0)
        return LRESULT(menu2::CWidgets::GetInstance().fresh_front_count + ListMenusGivenKeys());
    // Two values share one result: the count is doubled and the low bit says whether a command is
    // awaited now. Three waits with one still open give 7; halving gives 3 and the remainder 1.
    if (message == battle_message && battle_message != 0)
        return LRESULT(2 * uint64_t(tovel::battle::command_waits()) + (tovel::battle::waiting_for_command() ? 1 : 0));
    // Hiding the floor objects and moving the camera are for test drivers only.
    if (message == objects_message && objects_message != 0 && TestStartApplied()) {
        // A wParam of 0 just logs the objects' points. 1 hides the objects, and any other value
        // passes false.
        if (wparam == 0)
            return LRESULT(tovel::battle::log_floor_object_points());
        return LRESULT(tovel::battle::hide_floor_objects(wparam == 1));
    }
    static const UINT hold_message = RegisterWindowMessageW(kBattleHoldMessage);
    if (message == hold_message && hold_message != 0 && TestStartApplied()) {
        tovel::battle::hold_next_command_phase(wparam != 0);
        return 1;
    }
    if (message == look_message && look_message != 0 && TestStartApplied())
        return tovel::battle::look_at_floor_cell(int32_t(wparam), int32_t(lparam)) ? 1 : 0;
    static const UINT scene_message = RegisterWindowMessageW(kSceneStateMessage);
    // wParam 0 logs the scene; any other value is passed on to ask for the centre of a target.
    if (message == scene_message && scene_message != 0 && TestStartApplied())
        return wparam == 0 ? LRESULT(LogSceneState()) : LRESULT(SceneTargetCentre(int(wparam)));
    static const UINT menu_message = RegisterWindowMessageW(kWindowMenuMessage);
    if (message == menu_message && menu_message != 0 && TestStartApplied())
        return LRESULT(LogWindowMenuLabels());
    static const UINT effects_message = RegisterWindowMessageW(kEffectsMessage);
    if (message == effects_message && effects_message != 0 && TestStartApplied())
        return LRESULT(AnswerEffectsQuestion(std::uintptr_t(wparam), lparam != 0));
    static const UINT camp_status_message = RegisterWindowMessageW(kCampStatusMessage);
    if (message == camp_status_message && camp_status_message != 0 && TestStartApplied())
        return LRESULT(LogCampStatus());
    static const UINT figures_message = RegisterWindowMessageW(kResourceFiguresMessage);
    if (message == figures_message && figures_message != 0 && TestStartApplied())
        return LRESULT(LogResourceFigures());
    // A result of 0 from the disguise ends the message, so the game's own layers do not see it.
    if (TDISGUISE* d = CurrentDisguise())
        if (d->MsgProc(window, message, wparam, lparam) == 0)
            return 0;
    if (DIApplication::Get() && DIApplication::ProcessMessage(message, std::uintptr_t(wparam), std::intptr_t(lparam)))
        return 1;
    // The list menus see the message before the first stage, and so also the ones which that stage
    // finishes. Those taken by the disguise or the input devices do not get this far.
    shell::ToolkitWindowMessage(message, std::uintptr_t(wparam), std::intptr_t(lparam));
    bool done = false;
    LRESULT r = first_stage(window, message, wparam, lparam, &done);
    if (done)
        return r;
    // The top process is fetched for each message, since handling the last one may have replaced
    // it. As with the disguise, 0 means that it took the message.
    if (CProcess* top = GetTopProcess())
        if (top->MsgProc(window, message, std::uintptr_t(wparam), std::intptr_t(lparam)) == 0)
            return 0;
    return second_stage(window, message, wparam, lparam);
}

} // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Before any layer can take the message: every activation and deactivation must be seen.
    tovel::input::NoteWindowActivation(window, message, std::uintptr_t(wparam));
    // Nothing may unwind through the system's frames.
    try {
        return dispatch(window, message, wparam, lparam);
    } catch (const std::exception& e) {
        debug_printf("MainWndProc: %s", e.what());
    } catch (...) {
        debug_printf("MainWndProc: unknown exception");
    }
    // After an exception the message counts as handled with result 0, and the default handling is
    // not called for it.
    return 0;
}
