// The script process "Script": one per script frame, created and released through the script
// engine's host callback. Its frame step turns the player's input into page advances, cancels and
// hides, runs the waits and the automatic and skip modes, and runs one step of the script when
// nothing holds it back.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "app/dialogs/settings_values.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/platform/clock.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "graphics/effect_host.h"
#include "input_audio/input/key_config.h"
#include "input_audio/input/frame_input.h"
#include "input_audio/input/input_state.h"
#include "menus/system_menus.h"
#include "script/LuaScript.h"
#include "script_scene/backlog/backlog.h"
#include "script/dialogs/variable_list.h"
#include "script_scene/history/read_history.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/reveal.h"
#include "script_scene/message/script_draw.h"
#include "script_scene/message/script_input.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script/script_process.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"
#include "ui/legacy/menu.h"

#include <windows.h>

#include <algorithm>

namespace {

uint8_t g_release_latch = 0;
uint8_t g_stick_latch = 0;
bool g_was_skipping = false;
uint32_t g_millis = 0;

class CScriptProcess : public CProcess {
public:
    CScriptProcess() : CProcess("Script") {}
    int Update(double dt) override { return StepScriptProcess(*this, dt); }
    int Draw() override { return DrawScriptProcess(); }
    int MsgProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override
    {
        return HandleScriptProcessMessage(window, message, wparam, lparam);
    }

    std::string cancel_label;
    uint8_t cancel_input = 0;
};

CScriptProcess* newest_script_process()
{
    auto& list = process_list();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->name() == "Script")
            return static_cast<CScriptProcess*>(*it);
    return nullptr;
}

int32_t host_callback(ScriptContext*, int32_t event, int32_t, uint32_t)
{
    switch (event) {
    case 3: {
        const CProcess* top = GetTopProcess();
        return top && top->name() == "Script" ? 1 : 0;
    }
    case 4:
        // The process list holds it; the frame's pop releases it.
        new CScriptProcess();
        return 1;
    case 5:
        // The frame's process: the newest one that can end (the top-level menus' process may
        // stand above it while a load replaces the scene).
        if (CProcess* top = GetTopReleasableProcess())
            top->Release();
        return 1;
    default:
        return 1;
    }
}

bool set_cancel_label(const char* label)
{
    CScriptProcess* p = newest_script_process();
    if (!p)
        return false;
    if (label && label[0]) {
        p->cancel_label = label;
    } else {
        p->cancel_label.clear();
        p->cancel_input = 0;
    }
    return true;
}

bool get_cancel_label(std::string& label)
{
    CScriptProcess* p = newest_script_process();
    if (!p || p->cancel_label.empty())
        return false;
    label = p->cancel_label;
    return true;
}

bool is_cancel_input()
{
    CScriptProcess* p = newest_script_process();
    return p && p->cancel_input;
}

bool custom_key(int slot)
{
    const int32_t key = GetCustomKey(slot);
    return key > 0 && key < 256 && input::key_pressed(key);
}

bool pad_pressed(int button)
{
    const input::InputState& s = input::GetInputState();
    if (button < 0 || button >= 128)
        return false;
    return (s.pad.rgbButtons[button] & 0x80) && !(s.padPrev.rgbButtons[button] & 0x80);
}

bool mouse_pressed(int button)
{
    const input::InputState& s = input::GetInputState();
    return (s.mouseNow.buttons[button] & 0x80) && !(s.mousePrev.buttons[button] & 0x80);
}

bool mouse_down(int button) { return input::GetInputState().mouseNow.buttons[button] & 0x80; }

bool top_level_menu_open() { return ToplevelMenuCount() != 0; }

int32_t stick_threshold() { return std::max(1, input::GetInputState().rangeMax * 9 / 10); }

// The key state read again; under a dialog box the keys start cleared.
void resync_input()
{
    if (DIApplication::Get())
        DIApplication::SyncKeyState(shell::state().dialog_box_mode != 0);
}

void stop_voices_when_asked()
{
    if (GetVoiceSkip() && IsVoicePlaying())
        StopAllVoices();
}

bool any_reveal_pending()
{
    for (const message::RevealRecord& r : message::RevealRecords())
        if (r.time >= 0)
            return true;
    return false;
}

void show_cursor(bool show)
{
    if (ISprite* sprite = GetEnterCursorSprite()) {
        (void)sprite;
        ShowEnterCursor(show);
    } else if (show) {
        EnterCursorState() |= 2;
    } else {
        EnterCursorState() &= ~2;
    }
}

} // namespace

namespace {
bool g_pointer_overridden = false;
ScriptPointer g_pointer_override;
} // namespace

void OverrideScriptPointer(const ScriptPointer* pointer)
{
    g_pointer_overridden = pointer != nullptr;
    if (pointer)
        g_pointer_override = *pointer;
}

ScriptPointer ReadScriptPointer()
{
    if (g_pointer_overridden)
        return g_pointer_override;
    ScriptPointer p;
    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    if (main && tovel::input::ActiveWindow() == main) {
        POINT pt{};
        RECT client{};
        if (tovel::input::PointerOnScreen(pt) && ScreenToClient(main, &pt) && GetClientRect(main, &client)) {
            p.x = pt.x;
            p.y = pt.y;
            p.inside = PtInRect(&client, pt) != FALSE;
            return p;
        }
    }
    p.x = p.y = int32_t(0x80000000u);
    p.inside = false;
    return p;
}

namespace {

// 1-2. Timers, and the wheel (read only while the input device is there).
void step_timers_and_wheel(ScriptInputState& scene, const input::InputState& in, double dt, bool busy)
{
    if (scene.input_hold > 0)
        scene.input_hold -= dt;
    if (scene.wheel_hold > 0)
        scene.wheel_hold -= dt;
    if (WheelSetting() && DIApplication::Get() && in.wheelHalf > 0) {
        if (SystemFlag(kDisableInput) || busy || top_level_menu_open())
            ResetScriptWheel();
        else
            scene.wheel_accumulator += in.mouseNow.wheel;
    }
}

// 3. The scenario's effects (group bit 31) advance; the others get a zero step.
void step_scenario_effects(double dt)
{
    if (const EffectHostOps* effects = GetEffectHostOps(); effects && effects->update) {
        if (effects->begin)
            effects->begin();
        effects->update(dt, 0x80000000u, false);
        if (effects->end)
            effects->end();
    }
}

// 8. A scene below the script keeps animating.
void step_scene_below(double dt)
{
    auto& list = process_list();
    for (size_t i = list.size(); i-- > 0;) {
        CProcess* p = list[i];
        if (!p->active)
            break;
        if (p->name() == "Script" || p->name() == "SystemMenu")
            continue;
        p->Update(dt);
        break;
    }
}

// 11. Pad button 3 toggles the skip mode. 12. Skipping: MsgSkipFlag follows the skip test every
// frame, so a skip ended by a click, a choice or a script's flag write is over for the voices and
// the bar at once.
void step_skip_mode(double dt, bool& busy)
{
    if (!busy && !top_level_menu_open() && pad_pressed(3)) {
        ToggleSkipMode();
        busy = true;
    }
    const bool skipping = UpdateSkipFlag();
    if (skipping != g_was_skipping)
        busy = true;
    g_was_skipping = skipping;
    if (skipping) {
        if (SystemFlag(kMsgAutoMode)) {
            SetSystemFlag(kMsgAutoMode, 0);
            busy = true;
        }
        MessageFadeTime() = 0;
    } else {
        MessageFadeTime() = std::max(0.0f, MessageFadeTime() - float(dt));
    }
}

// 14. Held keys of another scene do not act until released.
void step_release_latch(const input::InputState& in, int32_t threshold)
{
    if (!g_release_latch)
        return;
    bool held = false;
    for (int vk : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_NUMPAD2, VK_NUMPAD4, VK_NUMPAD6, VK_NUMPAD8})
        held = held || (in.keys[vk] & 0x80);
    held = held || input::key_pressed(VK_RETURN) || input::key_pressed(0xC3) || custom_key(4) || custom_key(5) ||
           input::key_pressed(VK_ESCAPE) || input::key_pressed(VK_BACK);
    held = held || std::abs(in.pad.lX) >= threshold || std::abs(in.pad.lY) >= threshold;
    for (int b = 0; b < 4; ++b)
        held = held || pad_pressed(b);
    if (!held)
        g_release_latch = 0;
}

// 15. Button bar and backlog.
// The backlog takes the frame's input first (it opens on a notch away from the player and stills
// dt while open, so the script's timers below stand still: dt is the caller's); a bar button
// press is the frame's input too and leaves the pointer outside for the advance below.
void step_bar_and_backlog(ScriptPointer& pointer, double& dt, bool& busy)
{
    AdvanceButtonBarSlide(pointer.x, pointer.y, dt);
    if (!g_release_latch) {
        BacklogInput backlog_in;
        backlog_in.mouse_x = pointer.x;
        backlog_in.mouse_y = pointer.y;
        backlog_in.menu_open = top_level_menu_open();
        backlog_in.links_defined = LinkCount() != 0;
        UpdateBacklogInput(backlog_in, dt, busy);
        HandleButtonBarInput(pointer, dt, busy, pointer.inside);
    } else if (BacklogWindowExists()) {
        StepBacklog(dt);
    }
}

// 16. Cancel to the script's cancel label.
void step_cancel(const CScriptProcess& self, PageWaits& waits, const ScriptPointer& pointer, bool& busy)
{
    if (SystemFlag(kDisableInput) || waits.click_wait == 0 || self.cancel_label.empty())
        return;
    if (!((pointer.inside && mouse_pressed(1)) || input::key_pressed(VK_ESCAPE) || input::key_pressed(VK_BACK) ||
          input::key_pressed(VK_SPACE) || custom_key(5) || pad_pressed(1) || pad_pressed(2)))
        return;
    if (CScriptProcess* newest = newest_script_process())
        newest->cancel_input = 1;
    PlaySystemSound(L"se002");
    waits.click_wait = 0;
    busy = true;
    ResetScriptWheel();
    resync_input();
}

// 17. A new downward push of the stick.
bool stick_pushed(const input::InputState& in, int32_t threshold)
{
    if (in.pad.lY < threshold) {
        g_stick_latch = 1;
        return false;
    }
    if (!g_stick_latch)
        return false;
    g_stick_latch = 0;
    return true;
}

// 18, the advance itself: reveals the page at once, or ends the click wait and clears the
// windows, or shows the waiting window again.
void advance_message(PageWaits& waits, ScriptPointer& pointer, bool current_active, bool from_wheel)
{
    MoveCursorOffButtons(pointer, pointer.inside);
    waits.pending_advance = false;
    if (waits.click_wait != 0 && current_active) {
        if (any_reveal_pending()) {
            RevealMessageNow();
            if (from_wheel) {
                waits.pending_advance = true;
            } else if (waits.auto_wait > 0) {
                waits.auto_countdown =
                    GetMessageSettings().auto_no_voice_to_skip && SystemFlag(kMsgAutoMode) ? 0 : waits.auto_wait;
                waits.auto_wait = 0;
            }
        } else {
            MessageWindowLineCount(CurrentMessageWindowIndex()) = -1;
            waits.click_wait = 0;
            if (waits.strict_mode == 1)
                waits.strict_mode = -1;
            waits.auto_countdown = 0;
            waits.strict_deadline = 0;
            ClearMessageWindows(false);
            stop_voices_when_asked();
            if (!mouse_down(0))
                tovel::host::SetCursorType(0);
        }
    } else if (waits.click_wait != 0) {
        ActivateMessageWindow();
        show_cursor(true);
    }
    if (!(GetMessageSettings().skip_low_cancel && IsChoiceOpen()))
        SystemFlag(kMsgSkipMode) = 0;
    ResetScriptWheel();
    if (waits.strict_deadline != 0) {
        waits.strict_deadline = 0;
        waits.strict_mode = -1;
    }
}

// 18. Advance, by the wheel, the stick, a click or a key.
void step_advance(PageWaits& waits, ScriptInputState& scene, const input::InputState& in, ScriptPointer& pointer,
                  bool main_active, bool stick_push, bool& busy)
{
    if (SystemFlag(kDisableInput) || busy || top_level_menu_open() || IsBacklogOpen())
        return;
    const bool current_active = MessageWindowState(CurrentMessageWindowIndex()) == 2;
    bool from_wheel = false;
    bool advance = false;
    if (main_active && scene.wheel_accumulator < -in.wheelHalf && scene.wheel_hold <= 0) {
        advance = from_wheel = true;
    } else {
        advance = stick_push || waits.pending_advance || (pointer.inside && mouse_pressed(0)) ||
                  (!current_active &&
                   (input::key_pressed(VK_ESCAPE) || input::key_pressed(VK_BACK) || custom_key(5))) ||
                  input::key_pressed(VK_RETURN) || input::key_pressed(0xC3) || custom_key(4) ||
                  input::key_pressed(VK_DOWN) || input::key_pressed(VK_NUMPAD2) || custom_key(1) || pad_pressed(0) ||
                  pad_pressed(3);
    }
    if (!advance && main_active && scene.wheel_accumulator > in.wheelHalf && scene.wheel_hold <= 0)
        ResetScriptWheel();
    if (advance) {
        advance_message(waits, pointer, current_active, from_wheel);
        busy = true;
    }
}

// 20. Hide the windows, close the backlog, leave the modes.
void step_hide_or_leave(PageWaits& waits, const ScriptPointer& pointer, bool busy)
{
    if (SystemFlag(kDisableInput) || busy || top_level_menu_open() ||
        !(MessageWindowLineCount(CurrentMessageWindowIndex()) > 0 || IsBacklogOpen()) ||
        !((pointer.inside && mouse_pressed(1)) || input::key_pressed(VK_SPACE) || input::key_pressed(VK_ESCAPE) ||
          custom_key(5) || pad_pressed(1)))
        return;
    if (SystemFlag(kMsgSkipMode) || SystemFlag(kMsgAutoMode)) {
        SystemFlag(kMsgSkipMode) = 0;
        if (SystemFlag(kMsgAutoMode)) {
            waits.click_wait = waits.saved_click_wait;
            if (waits.saved_countdown != 0)
                waits.auto_countdown = 0;
            SetSystemFlag(kMsgAutoMode, 0);
        }
    } else if (IsBacklogOpen()) {
        CloseBacklog();
        PlaySystemSound(L"se002");
        SystemFlag(kMsgSkipMode) = 0;
    } else if (waits.click_wait != 0) {
        if (MessageWindowState(CurrentMessageWindowIndex()) == 2) {
            ClearMessageWindows(false);
        } else {
            ActivateMessageWindow();
        }
        show_cursor(MessageWindowState(CurrentMessageWindowIndex()) == 2);
        stop_voices_when_asked();
        SystemFlag(kMsgSkipMode) = 0;
    }
}

// 6-20. The frame's input, while no dialog of the game is active. An open backlog stills dt.
void step_script_input(CScriptProcess& self, PageWaits& waits, ScriptInputState& scene, const input::InputState& in,
                       double& dt, bool main_active, bool& busy)
{
    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    // 6. The variable list, typed in windowed mode.
    if (!VariableListWindow())
        OpenVariableListIfTyped(tovel::data::typed_characters(), IsSettingsWindowedMode(), main);

    // 7. The enter cursor.
    if (!GetEnterCursorSprite() && !(EnterCursorState() & 1)) {
        if (!CurrentMessageWindowLaidOut())
            CreateMessageFrame();
        CreateEnterCursor();
    }

    step_scene_below(dt);

    // 9-10. Touch areas and the pad keys of links.
    StepTouchAreas(dt);
    if (LinksActive())
        StepLinkPadKeys(dt);

    step_skip_mode(dt, busy);

    // 13. Pointer.
    ScriptPointer pointer = ReadScriptPointer();

    const int32_t threshold = stick_threshold();
    step_release_latch(in, threshold);
    step_bar_and_backlog(pointer, dt, busy);
    step_cancel(self, waits, pointer, busy);
    const bool stick_push = stick_pushed(in, threshold);
    step_advance(waits, scene, in, pointer, main_active, stick_push, busy);

    // 19. Text reveal.
    StepMessageReveal(dt);
    show_cursor(!any_reveal_pending());

    step_hide_or_leave(waits, pointer, busy);
}

// 23. Another scene took the top.
void leave_for_other_scene()
{
    if (const CProcess* top = GetTopProcess()) {
        if (top->name() != "Script" && top->name() != "SystemMenu") {
            const bool clear_objects = top->name() != "Camp";
            ResetMessageWindows(clear_objects);
            ResetLinks();
            if (clear_objects)
                ResetTouchAreas();
            g_release_latch = 1;
        }
    }
}

} // namespace

int StepScriptProcess(CProcess& process, double dt)
{
    auto& self = static_cast<CScriptProcess&>(process);
    PageWaits& waits = GetPageWaits();
    input::InputState& in = input::GetInputState();
    ScriptInputState& scene = GetScriptInputState();
    bool busy = scene.input_hold > 0;

    step_timers_and_wheel(scene, in, dt, busy);
    step_scenario_effects(dt);

    // 4. Whole milliseconds of the step.
    const uint32_t dt_ms = dt > 0 ? std::max<uint32_t>(1, uint32_t(dt * 1000)) : 0;

    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    HWND active = static_cast<HWND>(tovel::input::ActiveWindow());
    const bool dialog_active = active && active != main;
    const bool main_active = main && active == main;
    if (!dialog_active)
        step_script_input(self, waits, scene, in, dt, main_active, busy);

    // 21. The script gate (the skip flag again: an advance above may have ended the skip mode).
    const bool skipping_now = UpdateSkipFlag();
    if (!skipping_now)
        waits.script_wait = std::max(0.0, waits.script_wait - dt);
    else
        waits.script_wait = 0;
    g_millis += dt_ms;
    if (SystemFlag(kDisableInput) || SystemFlag(kDisableSkip))
        SystemFlag(kMsgSkipMode) = 0;
    if (waits.script_wait == 0 && waits.wait_counter == 0 && CMenu::IsAllHidden() && !top_level_menu_open() &&
        !IsBacklogOpen())
        RunScriptGate(skipping_now, dt_ms);

    // 22. Objects and voices; the curtain's bands run down. An object's update may have drawn into
    // a picture of its own: the back buffer is the target again.
    UpdateScriptObjects(dt);
    D3D_SetRenderTarget(nullptr);
    UpdateSnapshotState();
    UpdateBackVoices(dt);
    StepCurtain(dt);

    leave_for_other_scene();

    // 24. The restart the script asked for.
    if (IsScriptRestartRequested())
        RestartScript();
    return 1;
}

void RunScriptGate(bool skipping, uint32_t dt_ms)
{
    PageWaits& waits = GetPageWaits();
    if (SystemFlag(kMsgAutoMode) && waits.auto_countdown != 0) {
        if (IsVoicePlaying())
            return;
        StopAllVoices();
    }
    if (skipping) {
        waits.auto_countdown = 0;
        waits.strict_deadline = 0;
        if (waits.strict_mode != 0)
            waits.strict_mode = -1;
    } else {
        if (waits.auto_countdown > dt_ms) {
            waits.auto_countdown -= dt_ms;
            return;
        }
        if (waits.auto_countdown != 0) {
            waits.click_wait = 0;
            const int other = SystemFlag(kMultiMsg) ? 1 - CurrentMessageWindowIndex() : CurrentMessageWindowIndex();
            MessageWindowLineCount(other) = -1;
            waits.auto_countdown = 0;
        }
        if (waits.strict_deadline != 0) {
            if (GetClockSeconds() < waits.strict_deadline)
                return;
            waits.strict_deadline = 0;
            waits.strict_mode = 0;
        }
    }
    if (waits.click_wait != 0) {
        if (SystemFlag(kMsgAutoMode)) {
            waits.click_wait = 0;
            waits.auto_countdown = waits.saved_countdown = GetMessageSettings().auto_interval;
            UpdateModeDisplay();
            return;
        }
        if (!skipping)
            return;
        if (IsBacklogOpen()) {
            CloseBacklog();
            return;
        }
        waits.click_wait = 0;
        MessageWindowLineCount(CurrentMessageWindowIndex()) = -1;
        ClearMessageWindows(true);
        stop_voices_when_asked();
        tovel::host::SetCursorType(0);
    }
    waits.saved_click_wait = 0;
    waits.saved_countdown = 0;
    SaveReadHistoryIfChanged();
    if (VariableListWindow())
        RefreshVariableList();
    if (GetScriptContext())
        RunScript();
}

void ResetScriptProcessState()
{
    ResetScriptWheel();
    GetPageWaits().script_wait = 0;
    GetScriptInputState().input_hold = 0;
    GetScriptInputState().wheel_hold = 0;
    g_release_latch = 0;
    g_stick_latch = 0;
    g_was_skipping = false;
}

void InstallScriptProcess()
{
    ScriptProcessHooks hooks;
    hooks.host_callback = host_callback;
    hooks.reset_wheel = ResetScriptWheel;
    hooks.set_cancel_label = set_cancel_label;
    hooks.get_cancel_label = get_cancel_label;
    hooks.is_cancel_input = is_cancel_input;
    InstallScriptProcessHooks(hooks);
}
