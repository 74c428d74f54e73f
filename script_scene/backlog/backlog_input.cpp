// The backlog window's input: keys, the pad and the mouse as rows, pages, the ends, closing, the
// scroll bar's drag and the replay of a row's voices.
#include "script_scene/backlog/backlog.h"

#include "script_scene/backlog/backlog_local.h"

#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "graphics/d3d_app.h"
#include "foundation/files/folders.h"
#include "foundation/platform/com_ref.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/font.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "locale/language/localized_texts.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_face.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/script_input.h"
#include "script_scene/message/speaker_names.h"
#include "script_scene/message/text_layout.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"

#include <algorithm>
#include <climits>

using namespace backlog_local;

namespace {

enum Command : int { kNone, kUp, kDown, kPageUp, kPageDown, kOldest, kNewest, kClose };
enum Source : int { kFromKeys, kFromMouse, kFromWheel };

// Kept across frames so that a held command repeats at the gate's pace. UpdateBacklogInput
// replaces it whenever commands are not read and after each wheel step that got through.
KeyRepeatGate g_gate;
int g_mouse_target = kNone;  // the target a held left button fires on

bool held(int code) { return (input::GetInputState().keys[code & 0xFF] & 0x80) != 0; }
bool left_down() { return (input::GetInputState().mouseNow.buttons[0] & 0x80) != 0; }
bool left_pressed()
{
    const input::InputState& s = input::GetInputState();
    return (s.mouseNow.buttons[0] & 0x80) && !(s.mousePrev.buttons[0] & 0x80);
}
bool pad_pressed(int index)
{
    const input::InputState& s = input::GetInputState();
    // True only in the frame where the button goes down: set in this sample and not in the
    // previous one. An index outside 0 to 127 reads as not pressed.
    return index >= 0 && index < 128 && (s.pad.rgbButtons[index] & 0x80) && !(s.padPrev.rgbButtons[index] & 0x80);
}
bool custom_key_pressed(int slot)
{
    const int32_t key = GetCustomKey(slot);
    // A slot whose key is 0 never counts as pressed.
    return key != 0 && input::key_pressed(key);
}
// The right and bottom edges are outside, so two rectangles that share an edge never both claim a
// pixel.
bool inside(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void hover_cursor()
{
    if (tovel::host::current_cursor_type() != 0)
        tovel::host::SetCursorType(2);
}

// Nine tenths of the stick's range, so 1000 gives 900. The floor of 1 matters when the range is 0:
// a threshold of 0 would make a centred stick read as held down.
int stick_threshold() { return std::max(1, input::GetInputState().rangeMax * 9 / 10); }

int key_command(bool open)
{
    // Later tests overwrite earlier ones, so with several keys held the last match wins: Down
    // beats Up, the page keys beat the arrows, End beats Home. Movement reads held keys so it can
    // repeat, while closing needs a new press and an open window.
    int command = kNone;
    if (held(VK_UP) || held(VK_NUMPAD8))
        command = kUp;
    if (held(VK_DOWN) || held(VK_NUMPAD2))
        command = kDown;
    if (held(VK_PRIOR))
        command = kPageUp;
    if (held(VK_NEXT))
        command = kPageDown;
    if (held(VK_HOME))
        command = kOldest;
    if (held(VK_END))
        command = kNewest;
    if (open && (input::key_pressed(VK_ESCAPE) || input::key_pressed(VK_BACK) || custom_key_pressed(5)))
        command = kClose;
    return command;
}

int pad_command(int keys, bool open)
{
    const input::InputState& s = input::GetInputState();
    // Starts from the keyboard's command and returns it unchanged when the pad is idle, so the
    // caller needs only this one result. Pad input replaces the key's command, and button 1 to
    // close beats the rest.
    int command = keys;
    if ((s.pad.rgbButtons[4] & 0x80) || (s.pad.rgbButtons[6] & 0x80))
        command = kPageUp;
    else if (s.pad.lY >= stick_threshold())
        command = kDown;
    else if (s.pad.lY <= -stick_threshold())
        command = kUp;
    if ((s.pad.rgbButtons[5] & 0x80) || (s.pad.rgbButtons[7] & 0x80))
        command = kPageDown;
    if (open && pad_pressed(1))
        command = kClose;
    return command;
}

// The mouse targets: the arrows and the track on either side of the thumb.
int mouse_target(const BacklogWindow& w, int32_t x, int32_t y)
{
    if (w.down.visible && inside(w.down.rect, x, y))
        return kDown;
    if (w.up.visible && inside(w.up.rect, x, y))
        return kUp;
    // Only the two stretches beside the thumb count. A point on the thumb itself gives kNone,
    // since drag_scroll_bar deals with it before this is asked.
    if (w.bar.visible && x >= w.bar.track_rect.left && x < w.bar.track_rect.right) {
        if (y >= w.bar.track_rect.top && y < w.bar.thumb_rect.top)
            return kPageUp;
        if (y >= w.bar.thumb_rect.bottom && y < w.bar.track_rect.bottom)
            return kPageDown;
    }
    return kNone;
}

// The scroll bar's drag; true when it took the frame's input.
bool drag_scroll_bar(BacklogWindow& w, int32_t x, int32_t y)
{
    BacklogScrollBar& bar = w.bar;
    if (!bar.visible)
        return false;
    // INT_MAX in drag_start means no drag is under way. Once one is, the pointer may leave the
    // thumb and the drag still goes on until the button is released.
    if (bar.drag_start != INT_MAX) {
        if (!left_down()) {
            // Clearing the start before update_controls lets the thumb settle from the pointer's
            // pixel to the place of the top row. Returning false leaves the rest of the frame's
            // input to be read.
            bar.drag_start = INT_MAX;
            update_controls(w);
            return false;
        }
        // Straying more than 426 pixels to either side puts the thumb back where the drag began,
        // without ending the drag; coming back resumes it.
        const bool close_by = x >= bar.thumb_rect.left - 426 && x < bar.thumb_rect.right + 426;
        bar.drag_offset = close_by ? y - bar.drag_mouse_y : 0;
        // Turns the thumb's pixel back into a top row, rounded to the nearest. With the track at
        // 50, a length of 300, a count of 60, a start of 110 and an offset of 30, this is 90 * 60
        // / 300 = 18. ScrollBacklogTo clamps results beyond the ends.
        const int32_t position =
            bar.track_length > 0
                ? int32_t(double(bar.drag_offset + bar.drag_start - bar.track_top) * bar.count / bar.track_length + 0.5)
                : 0;
        if (position != bar.position)
            ScrollBacklogTo(position);
        // Needed even when the row did not change, because the thumb follows the pointer by
        // pixels, not by rows.
        update_controls(w);
        tovel::host::SetCursorType(2);
        return true;
    }
    if (!inside(bar.thumb_rect, x, y))
        return false;
    if (left_pressed()) {
        // The thumb's pixel is computed from the row as update_controls does it, so the thumb does
        // not jump when it is grabbed.
        bar.drag_start = bar.count > 0 ? bar.track_length * bar.position / bar.count + bar.track_top : bar.track_top;
        bar.drag_mouse_y = y;
        bar.drag_offset = 0;
        tovel::host::SetCursorType(2);
        return true;
    }
    hover_cursor();
    return false;
}

int hovered_row(const BacklogWindow& w, int32_t x, int32_t y)
{
    const auto& area = tovel::host::record.game_area;
    if (x < area.left || x >= area.right - 166 || y < area.top || y >= area.bottom)
        return -1;
    // Each row owns a quarter of the area's height. At 720 pixels a quarter is 180, so y = 400
    // gives row 2. The floor of 1 keeps the division below from dividing by zero.
    const int quarter = std::max(1, (area.bottom - area.top) / 4);
    const int row = (y - area.top) / quarter;
    // A height that is not a multiple of four leaves a few pixels that come out as row 4; they and
    // the empty rows give -1.
    return row >= 0 && row < kRows && w.rows[row] ? row : -1;
}

} // namespace

bool backlog_local::has_replayable_voice(const BacklogRecord* record)
{
    if (!record)
        return false;
    for (const std::wstring& voice : record->voices)
        if (!voice.empty() && GetVoiceVolume(voice, false) > 0)
            return true;
    return false;
}


// Runs once per frame in a fixed order: the fade, the drag, commands from mouse, wheel, keys and
// pad, then hover and confirm. The time step is shrunk last, so the fade and the repeat gate still
// get the real one.
void UpdateBacklogInput(const BacklogInput& in, double& dt, bool& consumed)
{
    // This may delete a window that has finished fading out, so the window pointer is fetched only
    // afterwards.
    StepBacklog(dt);
    Backlog& backlog = GetBacklog();
    // Remembered from before the commands run; comparing it with the state afterwards shows
    // whether this frame opened or closed the window.
    const bool was_open = IsBacklogOpen();
    bool read_commands = !consumed && !in.menu_open;
    // With the window closed, commands are read only while a message waits for a click in a shown
    // window, there is something to look back at and no links are defined.
    if (read_commands && !was_open)
        read_commands = GetPageWaits().click_wait != 0 && CurrentMessageWindow().state != 0 &&
                        !backlog.records.empty() && !in.links_defined;
    // A command held while nothing is read starts afresh once commands are read again.
    if (!read_commands)
        g_gate = KeyRepeatGate{};
    BacklogWindow* w = backlog.window.get();
    if (read_commands && was_open && w && drag_scroll_bar(*w, in.mouse_x, in.mouse_y))
        read_commands = false;
    if (read_commands) {
        int command = kNone;
        int source = kFromKeys;
        bool fresh_click = false;
        // Mouse targets.
        if (was_open && w) {
            const int target = mouse_target(*w, in.mouse_x, in.mouse_y);
            if (target != kNone)
                hover_cursor();
            // A press arms the target and holding the button repeats it. Sliding off disarms it,
            // and sliding back with the button still down does nothing until a new press.
            if (target != kNone && left_pressed()) {
                g_mouse_target = target;
                fresh_click = true;
            } else if (!left_down() || target != g_mouse_target) {
                g_mouse_target = kNone;
            }
            if (g_mouse_target != kNone) {
                command = g_mouse_target;
                source = kFromMouse;
            }
        }
        // Wheel.
        ScriptInputState& wheel = GetScriptInputState();
        const input::InputState& s = input::GetInputState();
        // Stepping down needs an open window, while stepping up is also read when closed, which is
        // how the wheel opens the backlog. After a step the accumulator restarts on the far side
        // of zero, so the next step the same way takes more than wheelHalf plus wheelHalfLess of
        // further turning.
        if (was_open && wheel.wheel_accumulator < -s.wheelHalf) {
            command = kDown;
            source = kFromWheel;
            wheel.wheel_accumulator = s.wheelHalfLess;
        } else if (wheel.wheel_accumulator > s.wheelHalf) {
            command = kUp;
            source = kFromWheel;
            wheel.wheel_accumulator = -s.wheelHalfLess;
        }
        // Keys, then the pad.
        const int keys = key_command(was_open);
        const int pad = pad_command(keys, was_open);
        // Keys and pad win over mouse and wheel in the same frame. The source is reset too,
        // because it decides the step mode below.
        if (pad != kNone) {
            command = pad;
            source = kFromKeys;
        }
        if (SystemFlag(kDisableInput))
            command = kNone;
        bool moved = false;
        if (g_gate.Pass(command, dt)) {
            // Mode 0 moves the highlight and scrolls only at the page's edge; mode 1 scrolls the
            // page and moves the highlight only once the page can go no further.
            const int step = source == kFromKeys ? 0 : 1;
            switch (command) {
            case kClose: CloseBacklog(); break;
            case kPageUp: moved = ScrollBacklogUp(2); break;
            case kPageDown: moved = ScrollBacklogDown(2); break;
            case kOldest: moved = ScrollBacklogUp(3); break;
            case kNewest: moved = ScrollBacklogDown(3); break;
            case kUp: moved = ScrollBacklogUp(step); break;
            case kDown: moved = ScrollBacklogDown(step); break;
            default: break;
            }
            // The next wheel step is then a new command to the gate and not a held one.
            if (source == kFromWheel)
                g_gate = KeyRepeatGate{};
        }
        // Sounds.
        if (was_open && !IsBacklogOpen()) {
            PlaySystemSound(L"se002");
            wheel.wheel_hold = 0.5;
            consumed = true;
        } else if ((!was_open && IsBacklogOpen()) || (fresh_click && !moved)) {
            PlaySystemSound(L"se001");
        }
    }
    // Hover and confirm.
    w = backlog.window.get();
    // The pointer is fetched again because the commands may have created or deleted the window.
    if (w && w->open && !in.menu_open && !consumed) {
        const int row = hovered_row(*w, in.mouse_x, in.mouse_y);
        const bool click = left_pressed();
        const bool first_sample = w->last_mouse_x == INT_MAX;
        const bool mouse_moved = in.mouse_x != w->last_mouse_x || in.mouse_y != w->last_mouse_y;
        w->last_mouse_x = in.mouse_x;
        w->last_mouse_y = in.mouse_y;
        // The highlight follows the pointer only when it moves or clicks, so a resting mouse does
        // not undo a move made by keys. The first sample after opening only records the position.
        if ((mouse_moved || click) && !first_sample && row >= 0 && row != w->cursor) {
            w->cursor = row;
            PlaySystemSound(L"se004");
        }
        // A click confirms only on a filled row, and the step above has normally put the highlight
        // there; keys and pad confirm the highlighted row wherever the pointer is.
        const bool confirm = (click && row >= 0) || input::key_pressed(VK_RETURN) || input::key_pressed(195) ||
                             custom_key_pressed(4) || pad_pressed(0) || pad_pressed(3);
        if (confirm) {
            if (scene_host::current().voice_level > 0 && w->cursor >= 0 && w->rows[w->cursor])
                ReplayBacklogVoices();
            // Consumed even when the row has nothing to replay, so a confirm never reaches the
            // scene under the window.
            consumed = true;
        } else if (row >= 0 && has_replayable_voice(w->rows[row])) {
            hover_cursor();
        }
    }
    // Script timers stand still under the window.
    if (IsBacklogOpen() && !in.menu_open && dt > 0)
        dt = std::numeric_limits<double>::min();
}
