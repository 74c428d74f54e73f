// The message window's button bar under the pointer, the keyboard and the pad: hover and press,
// the virtual selection between the buttons, each button's action with its sounds, and moving
// the pointer off the bar when the wheel reads on.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "app/cursor.h"
#include "app/shell_globals.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/settings/registry_settings.h"
#include "input_audio/input/input_state.h"
#include "menus/system_menus.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/script_input.h"
#include "script_scene/system_flags.h"

#include <windows.h>

#include <cmath>

namespace {

// Turns one frame of keyboard, pad and mouse input into hover looks, presses and pointer moves on
// the message window's buttons. HandleButtonBarInput runs the key step first and the pointer step
// second; both pass on two flags, handled (the frame's input is used up) and inside (the pointer
// still counts as in the window). Hit tests go through UpdateButtonHover, where kButtonCount
// stands for no button, and decided presses end in ButtonAction. The button looks and the armed
// button live in the shared ButtonBar, so a mouse press survives from frame to frame until its
// release.
bool pad_pressed(int b)
{
    const input::InputState& s = input::GetInputState();
    return (s.pad.rgbButtons[b] & 0x80) && !(s.padPrev.rgbButtons[b] & 0x80);
}

bool custom_key(int slot)
{
    // Only codes 1 to 255 are looked up, so a slot holding 0 or a negative value never fires.
    const int32_t key = GetCustomKey(slot);
    return key > 0 && key < 256 && input::key_pressed(key);
}

bool mouse_pressed()
{
    // True only in the frame the button goes down: down now, up in the previous state.
    // mouse_down() below stays true for as long as it is held.
    const input::InputState& s = input::GetInputState();
    return (s.mouseNow.buttons[0] & 0x80) && !(s.mousePrev.buttons[0] & 0x80);
}

bool mouse_down() { return input::GetInputState().mouseNow.buttons[0] & 0x80; }

bool key_held(int vk) { return (input::GetInputState().keys[vk & 0xFF] & 0x80) != 0; }

// The bar's keys through the script's repeat filter.
KeyRepeatGate g_bar_keys;

bool in_rect(const ButtonRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

POINT centre(const ButtonRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

double interface_scale() { return tovel::host::record.display_scale; }

void set_state(int index, int32_t state)
{
    // The animation starts only when SetButtonState returns true; callers that want no animation
    // call SetButtonState directly.
    if (SetButtonState(index, state))
        SetButtonAnimation(index);
}

bool in_client(POINT q)
{
    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    // The point is in client coordinates; the right and bottom edges count as outside, and without
    // a main window the answer is false.
    RECT client{};
    return main && GetClientRect(main, &client) && PtInRect(&client, q);
}

// Sets the system cursor to a client point at once.
void put_pointer(POINT q)
{
    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    if (!main)
        return;
    POINT s = q;
    ClientToScreen(main, &s);
    tovel::core::core_registry_move_pointer(s.x, s.y);
    // Drops any glide under way, which would otherwise compete with the position just set.
    cursor_glide() = CursorGlide{};
}

bool script_on_top()
{
    const CProcess* top = GetTopProcess();
    return top && top->name() == "Script";
}

bool backlog_allowed()
{
    // Also gates closing through ToggleBacklogFromCommand, not just opening; an empty backlog
    // refuses both.
    return script_on_top() && ToplevelMenuCount() == 0 && !is_save_load_menu_open() && !SystemFlag(kDisableInput) &&
           !SystemFlag(kDisableLog) && !GetBacklog().records.empty();
}

} // namespace

int UpdateButtonHover(POINT p, bool force, bool ignore_enabled)
{
    // Below 0.9 progress nothing is hit and the states stay as they were.
    if (!IsMessageWindowReady() || GetButtonBar().progress < 0.9)
        return kButtonCount;
    // With cursor type 0 no button is hovered unless the caller forces the test, as the key
    // handling does.
    const bool test = force || tovel::host::current_cursor_type() != 0;
    int hit = kButtonCount;
    for (int i = 0; i < kButtonCount; ++i) {
        ButtonRect r;
        const bool on = test && (ignore_enabled || IsButtonEnabled(i)) && GetButtonRect(r, i, false) &&
                        in_rect(r, p.x, p.y);
        if (on)
            hit = i;
        // State 2 is a held press and must outlast the hover pass; handle_bar_pointer ends it.
        if (GetButtonBar().states[i] != 2)
            set_state(i, on ? 1 : 0);
    }
    // Must follow the loop, which has just set these buttons to 0 or 1: a running skip or auto
    // mode shows as 3 whether hovered or not.
    if (SystemFlag(kMsgSkipFlag))
        set_state(kButtonSkip, 3);
    if (SystemFlag(kMsgAutoMode))
        set_state(kButtonAuto, 3);
    return hit;
}

void RefreshButtonHover()
{
    const ScriptPointer p = ReadScriptPointer();
    UpdateButtonHover({p.x, p.y}, false, false);
}

bool ButtonAction(int index, bool from_input)
{
    bool done = false;
    switch (index) {
    case kButtonSkip:
        ToggleSkipMode();
        // Shows the new mode at once: state 3 when it was switched on, the plain hover look when
        // it was switched off.
        RefreshButtonHover();
        PlaySystemSound(L"se001");
        return true;
    case kButtonAuto:
        ToggleAutoMode();
        RefreshButtonHover();
        PlaySystemSound(L"se001");
        return true;
    case kButtonLog:
        // from_input selects the direction: true can only open the backlog, false can only close
        // it. Any other combination falls through to the refusal sound.
        if (from_input) {
            // The window opens only over a page that waits for the player; anything else is
            // refused like the other conditions.
            if (!IsBacklogOpen() && backlog_allowed()) {
                ScrollBacklogUp(0);
                // Opening can still fail after the checks, so success is read back from the window
                // instead of assumed.
                if (IsBacklogOpen()) {
                    PlaySystemSound(L"se001");
                    return true;
                }
            }
        } else if (IsBacklogOpen()) {
            CloseBacklog();
            PlaySystemSound(L"se002");
            return true;
        }
        break;
    case kButtonMenu:
        if (from_input && toggle_system_menu()) {
            PlaySystemSound(L"se001");
            cursor_glide() = CursorGlide{};
            return true;
        }
        break;
    case kButtonSave:
        PlaySystemSound(L"se001");
        open_save_menu(false, false);
        return true;
    case kButtonQSave:
        // The quick slot, as the window menu's Quick Save and Quick Load.
        handle_slot_command(40400, -1, -1);
        return true;
    case kButtonLoad:
        PlaySystemSound(L"se001");
        open_load_menu(false);
        return true;
    case kButtonQLoad:
        handle_slot_command(40200, 1, 0);
        return true;
    case 9:
        SeekToNextChoice();
        PlaySystemSound(L"se001");
        return true;
    default:
        break;
    }
    if (!done)
        PlaySystemSound(L"se003");
    return false;
}

bool ToggleBacklogFromCommand()
{
    if (!backlog_allowed())
        return false;
    // Passing true while the backlog is closed asks ButtonAction to open it, false while it is
    // open asks it to close. When backlog_allowed refuses, no sound is played.
    return ButtonAction(kButtonLog, !IsBacklogOpen());
}

bool GetPointOffButtons(POINT& out, POINT p)
{
    // The gap scales with the display and is truncated: a scale of 1.5 gives 36 pixels.
    const int32_t d = int32_t(interface_scale() * 24);
    for (int i = 0; i < kButtonCount; ++i) {
        ButtonRect r;
        if (!GetButtonRect(r, i, false) || !in_rect(r, p.x, p.y))
            continue;
        out = p;
        switch (GetButtonBarSide()) {
        case 1: out.y = r.bottom + d; break;
        case 2: out.y = r.top - d; break;
        case -2: out.x = r.right + d; break;
        case -1: out.x = r.left - d; break;
        default:
            // Goes below the button unless it lies near the screen's bottom. With height 720 and
            // scale 1 the limit is 688: a bottom of 700 gives top - 24, a bottom of 600 gives 624.
            out.y = r.bottom > tovel::host::record.screen_size.height - interface_scale() * 32 ? r.top - d
                                                                                              : r.bottom + d;
            break;
        }
        return true;
    }
    return false;
}

bool MoveCursorOffButtons(const ScriptPointer& p, bool& inside)
{
    if (ToplevelMenuCount() != 0 || !IsMessageWindowReady() || LinksActive())
        return false;
    POINT off{};
    if (!GetPointOffButtons(off, {p.x, p.y}))
        return false;
    // A glide leaves inside untouched, since the pointer has not arrived yet; a jump updates it
    // for the new point.
    if (shell::settings().CursorAutoMove) {
        SetCursorGlideTarget(off.x, off.y);
        tovel::host::SetCursorType(2);
    } else {
        put_pointer(off);
        inside = in_client(off);
        tovel::host::SetCursorType(1);
    }
    return true;
}

namespace {

enum BarKey { kBarNone, kBarLeft, kBarRight, kBarEnter, kBarEscape };

// The bar's command of the frame from the keys and the pad, after the repeat filter.
BarKey bar_key_of_frame(const ButtonBar& bar, double dt)
{
    // Later tests overwrite earlier ones, so with several inputs at once the pad beats the
    // keyboard, and escape beats enter, which beats the arrows.
    BarKey key = kBarNone;
    const input::InputState& s = input::GetInputState();
    // The arrows are held keys: the repeat filter below lets them act again and again.
    if (key_held(VK_LEFT) || key_held(VK_NUMPAD4))
        key = kBarLeft;
    if (key_held(VK_RIGHT) || key_held(VK_NUMPAD6))
        key = kBarRight;
    if (input::key_pressed(VK_RETURN) || input::key_pressed(0xC3) || custom_key(4))
        key = kBarEnter;
    if (input::key_pressed(VK_ESCAPE) || input::key_pressed(VK_BACK) || custom_key(5))
        key = kBarEscape;
    // The stick counts from 90% of its range: 900 of 1000. The minimum of 1 matters when rangeMax
    // is 0, as a centred stick would then satisfy dirX <= 0 and read as left.
    const int32_t t = std::max(1, s.rangeMax * 9 / 10);
    if (s.pad.dirX <= -t)
        key = kBarLeft;
    if (s.pad.dirX >= t)
        key = kBarRight;
    if (pad_pressed(0) || pad_pressed(3))
        key = kBarEnter;
    if (pad_pressed(1) || pad_pressed(2))
        key = kBarEscape;
    // Arrows still pass at this stage; as UpdateButtonHover then reports no button, they lead to
    // the nearest one.
    if (bar.progress < 0.9 && (key == kBarEnter || key == kBarEscape))
        key = kBarNone;
    if (!g_bar_keys.Pass(key, dt))
        key = kBarNone;
    return key;
}

// The centre of the button nearest to p (p itself when no button is shown).
POINT nearest_button_centre(POINT p)
{
    POINT q = p;
    long long best = -1;
    for (int i = 0; i < kButtonCount; ++i) {
        ButtonRect r;
        if (!GetButtonRect(r, i, false))
            continue;
        const POINT c = centre(r);
        const long long dx = c.x - p.x, dy = c.y - p.y, d = dx * dx + dy * dy;
        // Squared distances suffice for comparing, and a tie keeps the lower index. From (100,
        // 50), a centre at (90, 50) scores 100 and beats one at (130, 50) with 900.
        if (best < 0 || d < best) {
            best = d;
            q = c;
        }
    }
    return q;
}

// The centre of the next button beside button h in the key's direction, wrapping round to the
// far end (wrapped set); q unchanged when there is none.
void neighbour_button_centre(int h, BarKey key, POINT& q, bool& wrapped)
{
    ButtonRect hr;
    GetButtonRect(hr, h, false);
    const POINT c = centre(hr);
    // Negative sides are vertical bars: left then moves up and right moves down.
    const bool vertical = GetButtonBarSide() < 0;
    auto coord = [vertical](POINT pt) { return vertical ? pt.y : pt.x; };
    int found = -1;
    // Pass 0 takes the closest button strictly on the key's side. If there is none, pass 1 admits
    // every shown button and the same comparison picks the far end. With centres at 100, 140 and
    // 180, right from 100 gives 140, while right from 180 finds nothing and wraps to 100.
    for (int pass = 0; pass < 2 && found < 0; ++pass) {
        for (int i = 0; i < kButtonCount; ++i) {
            ButtonRect r;
            if (!GetButtonRect(r, i, false))
                continue;
            const long v = coord(centre(r)), cv = coord(c);
            const bool ok = pass == 1 || (key == kBarLeft ? v < cv : v > cv);
            if (!ok)
                continue;
            if (found < 0) {
                found = i;
                continue;
            }
            ButtonRect fr;
            GetButtonRect(fr, found, false);
            const long fv = coord(centre(fr));
            if (key == kBarLeft ? v > fv : v < fv)
                found = i;
        }
        wrapped = pass == 1;
    }
    // With a single button the second pass finds h itself; q then stays put and the caller moves
    // nothing.
    if (found >= 0 && found != h) {
        ButtonRect fr;
        GetButtonRect(fr, found, false);
        q = centre(fr);
    }
}

// A point below the bar, for a key that leaves it.
POINT point_off_buttons(POINT p)
{
    POINT q = p;
    // The fallback applies when no shown button contains p: same x, a scaled 24 pixels above the
    // bottom of the game area.
    if (!GetPointOffButtons(q, p))
        q = {p.x, LONG(tovel::host::record.game_area.bottom - int(interface_scale() * 24))};
    return q;
}

// Keys and pad move the pointer between the buttons, press the one under it or leave the bar.
void handle_bar_keys(POINT p, double dt, bool& handled, bool& inside)
{
    const BarKey key = bar_key_of_frame(GetButtonBar(), dt);
    if (key == kBarNone)
        return;
    // Forced and ignoring the enabled state, so keys can also stand on disabled buttons and step
    // across them. The looks this sets are redone by handle_bar_pointer in the same frame.
    const int h = UpdateButtonHover(p, true, true);
    POINT q = p;
    bool wrapped = false;
    // Off the bar only the arrows act. Enter and escape leave q and handled alone, so they remain
    // available to other handlers.
    if (h == kButtonCount) {
        if (key == kBarLeft || key == kBarRight)
            q = nearest_button_centre(p);
    } else if (key == kBarEnter) {
        if (tovel::host::current_cursor_type() != 0) {
            if (IsButtonEnabled(h)) {
                handled = ButtonAction(h, true) || handled;
                // Computed after the action, from the button rectangles as the action left them.
                q = point_off_buttons(p);
            } else {
                PlaySystemSound(L"se003");
                handled = true;
            }
        }
    } else if (key == kBarEscape) {
        q = point_off_buttons(p);
        PlaySystemSound(L"se002");
    } else {
        neighbour_button_centre(h, key, q, wrapped);
    }
    if (q.x != p.x || q.y != p.y) {
        // A wrap jumps even with CursorAutoMove on, instead of gliding back across the whole bar.
        if (wrapped || !shell::settings().CursorAutoMove) {
            put_pointer(q);
            inside = in_client(q);
            tovel::host::SetCursorType(1);
        } else {
            SetCursorGlideTarget(q.x, q.y);
            tovel::host::SetCursorType(2);
        }
        handled = true;
    }
}

// The pointer: hover, press and release of the buttons.
void handle_bar_pointer(POINT p, bool& handled, bool& inside)
{
    ButtonBar& bar = GetButtonBar();
    const int h = UpdateButtonHover(p, false, false);
    int32_t& pressed = bar.pressed;
    const bool shaped = tovel::host::current_cursor_type() != 0;
    // Input used elsewhere, including by the bar's own keys, cancels an armed press, so a later
    // release triggers nothing.
    if (handled) {
        if (pressed < kButtonCount && bar.states[pressed] == 2)
            SetButtonState(pressed, 0);
        pressed = kButtonCount;
        return;
    }
    if (h < kButtonCount) {
        if (mouse_pressed()) {
            // A button still armed from before loses its look first, so only one shows as pressed.
            if (pressed < kButtonCount && bar.states[pressed] != 0)
                set_state(pressed, 0);
            set_state(h, 2);
            if (shaped)
                tovel::host::SetCursorType(2);
            pressed = h;
            // The press belongs to the button: it does not also end the page.
            inside = false;
            return;
        }
        // The action fires on release, and only over the button that was pressed. Pressing one
        // button and releasing on another just clears the press, though the frame still counts as
        // handled.
        if (pressed < kButtonCount && !mouse_down()) {
            // Must precede ButtonAction: the hover refresh in there skips a button in state 2,
            // which would keep its pressed look.
            SetButtonState(pressed, 0);
            if (shaped)
                tovel::host::SetCursorType(1);
            if (h == pressed)
                ButtonAction(h, true);
            pressed = kButtonCount;
            handled = true;
            return;
        }
        // Still held over the bar: the armed button gets its pressed look back after the pointer
        // strayed off and returned.
        if (pressed < kButtonCount)
            SetButtonState(pressed, 2);
        if (shaped)
            tovel::host::SetCursorType(2);
        return;
    }
    if (pressed < kButtonCount) {
        if (bar.states[pressed] != 0)
            set_state(pressed, 0);
        if (shaped)
            tovel::host::SetCursorType(1);
        // Dragged off while held, the press stays armed and keeps the input from others; releasing
        // out here disarms it without an action.
        if (mouse_down())
            handled = true;
        else
            pressed = kButtonCount;
        return;
    }
    if (mouse_pressed()) {
        // A second test that ignores the enabled state tells a click on a disabled button from one
        // beside the bar. It also gives that button the hover look, so the normal pass runs again
        // to remove it.
        if (UpdateButtonHover(p, false, true) < kButtonCount) {
            UpdateButtonHover(p, false, false);
            PlaySystemSound(L"se003");
            handled = true;
        }
    }
}

} // namespace

void HandleButtonBarInput(const ScriptPointer& pointer, double dt, bool& handled, bool& inside)
{
    const POINT p{pointer.x, pointer.y};
    // Keys and pad while the page waits for the player, unless another handler took the frame.
    const bool keys_read = !handled && ToplevelMenuCount() == 0 && GetPageWaits().click_wait != 0 &&
                           !SystemFlag(kMsgAutoMode) && !SystemFlag(kMsgSkipFlag) && IsMessageWindowReady() &&
                           !LinksActive();
    // A key held while the keys are not read starts afresh once they are.
    if (!keys_read)
        g_bar_keys = KeyRepeatGate{};
    if (keys_read)
        handle_bar_keys(p, dt, handled, inside);
    // Runs even when the keys used the frame, because it must then cancel an armed press. It gets
    // the pointer position from the start of the frame, not where the keys moved it.
    handle_bar_pointer(p, handled, inside);
}
