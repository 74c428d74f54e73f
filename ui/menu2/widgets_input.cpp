// The widget registry's input half: raw device tables into widget events for the front group,
// with press, repeat and release per input, wheel notches, the pointer owner and the long cancel.
#include "ui/menu2/widgets.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/log/debug_log.h"
#include "foundation/platform/locks.h"
#include "input_audio/input/device_tables.h"
#include "ui/ui_host.h"

namespace menu2 {

namespace {

// An input in kWaiting sends nothing: presses start only from kReleased, and only queue_releases
// moves an input there. A key already down at a reset therefore has to be let go first.
constexpr int kReleased = 1, kHeld = 2, kWaiting = 0;

bool down(std::uint8_t b) { return b != 0; }

std::uint32_t modifier_mask(const input::InputState& s)
{
    std::uint32_t m = 0;
    if (down(s.keys[VK_LSHIFT]) || down(s.keys[VK_RSHIFT])) m |= 0x1;
    if (down(s.keys[VK_LCONTROL]) || down(s.keys[VK_RCONTROL])) m |= 0x2;
    if (down(s.keys[VK_LMENU]) || down(s.keys[VK_RMENU])) m |= 0x4;
    if (down(s.mouseNow.buttons[0])) m |= 0x8;
    if (down(s.mouseNow.buttons[1])) m |= 0x10;
    if (down(s.mouseNow.buttons[2])) m |= 0x20;
    return m;
}

// The pad direction's sector: 1 up, 2 down, 3 left, 4 right, 0 inside the dead zone.
int pad_sector(const input::InputState& s)
{
    // Each side is scaled by its own end of the range and keeps its sign: with rangeMin -1000, a
    // dirX of -500 gives -0.5. A zero range end gives 0 instead of a division by zero.
    const double x = s.pad.dirX < 0 ? (s.rangeMin ? double(s.pad.dirX) / -double(s.rangeMin) : 0.0)
                                     : (s.rangeMax ? double(s.pad.dirX) / double(s.rangeMax) : 0.0);
    const double y = s.pad.dirY < 0 ? (s.rangeMin ? double(s.pad.dirY) / -double(s.rangeMin) : 0.0)
                                     : (s.rangeMax ? double(s.pad.dirY) / double(s.rangeMax) : 0.0);
    // Written as a negation so that a NaN length also lands in the dead zone.
    if (!(std::hypot(x, y) >= 0.5))
        return 0;
    // The angle is moved into 0 to 2 pi and cut into quarter turns centred on the axes. Y grows
    // downwards: x 0, y -1 gives 270 degrees, which is up. Right straddles the zero angle, so it
    // is what remains after the other three.
    double a = std::atan2(y, x);
    if (a < 0)
        a += 2 * std::numbers::pi;
    const double q = std::numbers::pi / 4;
    if (a >= 5 * q && a < 7 * q) return 1;
    if (a >= q && a < 3 * q) return 2;
    if (a >= 3 * q && a < 5 * q) return 3;
    return 4;
}

// Fills the held table from keyboard, mouse and pad together. Shift chooses between two inputs on
// the same key, such as page up and page left, but has no effect on the pad and mouse buttons.
void held_inputs(const input::InputState& s, std::uint32_t mask, bool (&held)[kInputCount + 1])
{
    auto key = [&](int vk) { return down(s.keys[vk]); };
    auto pad = [&](int b) { return down(s.pad.rgbButtons[b]); };
    const bool shift = mask & 0x1;
    const int sector = ui::pad_present() ? pad_sector(s) : 0;
    const bool pads = ui::pad_present();
    held[INPUT_UP] = key(VK_UP) || key(VK_NUMPAD8) || sector == 1;
    held[INPUT_DOWN] = key(VK_DOWN) || key(VK_NUMPAD2) || sector == 2;
    held[INPUT_LEFT] = key(VK_LEFT) || key(VK_NUMPAD4) || sector == 3;
    held[INPUT_RIGHT] = key(VK_RIGHT) || key(VK_NUMPAD6) || sector == 4;
    held[INPUT_PAGE_UP] = (key(VK_PRIOR) && !shift) || (pads && pad(4)) || down(s.mouseNow.buttons[4]);
    held[INPUT_PAGE_DOWN] = (key(VK_NEXT) && !shift) || (pads && pad(5)) || down(s.mouseNow.buttons[3]);
    held[INPUT_PAGE_LEFT] = key(VK_PRIOR) && shift;
    held[INPUT_PAGE_RIGHT] = key(VK_NEXT) && shift;
    held[INPUT_FIRST_ROW] = key(VK_HOME) && !shift;
    held[INPUT_LAST_ROW] = key(VK_END) && !shift;
    held[INPUT_FIRST_COLUMN] = key(VK_HOME) && shift;
    held[INPUT_LAST_COLUMN] = key(VK_END) && shift;
    held[INPUT_PREV_MENU] = (key(VK_TAB) && shift) || (pads && pad(6));
    held[INPUT_NEXT_MENU] = (key(VK_TAB) && !shift) || (pads && pad(7));
    held[INPUT_DECIDE] = key(VK_RETURN) || key(0xC3) || (pads && (pad(0) || pad(3)));
    held[INPUT_CANCEL] = key(VK_ESCAPE) || key(VK_BACK) || key(VK_SPACE) || (pads && (pad(1) || pad(2)));
    held[INPUT_MOUSE_LEFT] = down(s.mouseNow.buttons[0]);
    held[INPUT_MOUSE_RIGHT] = down(s.mouseNow.buttons[1]);
    static constexpr int pairs[][2] = {{1, 2},   {3, 4},   {9, 10},  {11, 12}, {13, 14},
                                       {15, 16}, {17, 18}, {19, 20}, {21, 22}};
    // Two opposite inputs held together cancel out. Both then read as not held, so queue_releases
    // ends whichever was already down.
    for (const auto& p : pairs)
        if (held[p[0]] && held[p[1]])
            held[p[0]] = held[p[1]] = false;
}

} // namespace

void CWidgets::ResetInput()
{
    // input_half arms this on each frame that has widgets and input, so a run of frames without
    // widgets resets only once.
    if (!reset_armed)
        return;
    widgets_lock_t lock;
    reset_armed = false;
    wheel_accumulator = ui::input_present() ? input::GetInputState().wheelHalfLess : 0;
    for (int i = 0; i <= kInputCount; ++i)
        input_states[i] = kWaiting;
    events.clear();
    reevaluate_pointer = true;
    if (pointer_over) {
        pointer_over = false;
        // The shape is taken back only if 2 is still the one last requested, which leaves a shape
        // set by other code alone.
        if (ui::requested_cursor_type() == 2)
            PointerLeft();
    }
}

void CWidgets::QueueWheel(Input_ID id)
{
    const InputEvent base{id, 0, last_x, last_y};
    const input::InputState& s = input::GetInputState();
    const std::uint32_t mask = modifier_mask(s);
    // A notch has no release of its own, so it is sent as a press and an immediate release, unless
    // the input already counts as held; then it is a repeat.
    if (input_states[id] == kHeld) {
        events.push_back({id, mask | EVENT_DOWN | EVENT_REPEAT, base.x, base.y});
    } else {
        events.push_back({id, mask | EVENT_DOWN, base.x, base.y});
        events.push_back({id, mask, base.x, base.y});
    }
}

// Offers one event to the front group in list order until a widget consumes it, and returns
// whether one did. The flags a widget returns are handed to the next one.
bool CWidgets::DispatchEvent(const InputEvent& event, std::uint32_t front_z, std::uint32_t& flags,
                             std::shared_ptr<CHasChangeMouseCursor>& candidate)
{
    pass_counter = next_nonzero(pass_counter);
    const std::uint32_t pass = pass_counter;
    for (bool restart = true; restart;) {
        restart = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].stamp == pass)
                continue;
            // Stamped before the call, so a restart caused by this widget's handler does not give
            // it the same event again.
            entries[i].stamp = pass;
            const std::uint32_t rev = revision;
            CWidget* w = entries[i].widget;
            std::shared_ptr<CWidget> keep = w->weak_from_this().lock();
            // Only widgets drawn last frame are asked, so a widget created by a handler cannot
            // receive the rest of the events that opened it.
            if (w->IsInputEnabled() && w->z_ == front_z && w->pass_stamp == previous_draw_generation)
                flags = w->OnInput(event, flags) | INPUT_SEEN;
            if (flags & INPUT_POINTER_OVER) {
                pointer_over = true;
                if (!candidate && keep) {
                    CHasChangeMouseCursor* part = w->MouseCursorPart();
                    // The pointer shares ownership with the widget but points at its cursor part,
                    // so the weak pointer_owner expires together with the widget.
                    if (part && part->cursor_hook)
                        candidate = std::shared_ptr<CHasChangeMouseCursor>(keep, part);
                }
            }
            if (flags & INPUT_CONSUMED)
                return true;
            if (revision != rev) {
                restart = true;
                break;
            }
        }
    }
    return false;
}

// Hands the cursor to the candidate. A hook that answers true ends the call there; otherwise the
// general shape 2 is requested. Without a candidate the present owner is asked again, which is the
// usual case in a frame with no events.
void CWidgets::PointerOver(const std::shared_ptr<CHasChangeMouseCursor>& candidate)
{
    std::shared_ptr<CHasChangeMouseCursor> owner = pointer_owner.lock();
    if (!candidate) {
        if (owner && owner->cursor_hook && owner->cursor_hook(true))
            return;
        ui::set_cursor_type(2);
        return;
    }
    // The old owner hears that it lost the pointer before the new one is told it has it.
    if (owner && owner != candidate && owner->cursor_hook)
        owner->cursor_hook(false);
    pointer_owner.reset();
    if (candidate->cursor_hook) {
        pointer_owner = candidate;
        if (candidate->cursor_hook(true))
            return;
    }
    ui::set_cursor_type(2);
}

void CWidgets::PointerLeft()
{
    if (std::shared_ptr<CHasChangeMouseCursor> owner = pointer_owner.lock()) {
        // Cleared before the hook runs, so the owner is told once; later frames go straight to
        // shape 1.
        pointer_owner.reset();
        if (owner->cursor_hook && owner->cursor_hook(false))
            return;
    }
    ui::set_cursor_type(1);
}

// Counts a newly made widget taking the keys (see fresh_front_count): the newest of the widgets
// the next events would reach, those of the front group that take input and were drawn last frame.
void CWidgets::note_input_front()
{
    // Serials start again once nothing holds one, also between two frames: a menu that replaces
    // the last one in the same frame gets small serials of its own.
    if (entries.empty() || front_serial_restarts != ObjectSerialRestarts()) {
        newest_front_serial = 0;
        front_serial_restarts = ObjectSerialRestarts();
        if (entries.empty())
            return;
    }
    RestoreOrder();
    const std::uint32_t front_z = entries.front().widget->z_;
    const CWidget* newest = nullptr;
    for (const entry_t& e : entries) {
        // The list is sorted, so the first other z key ends the front group.
        if (e.widget->z_ != front_z)
            break;
        if (e.widget->IsInputEnabled() && e.widget->pass_stamp == previous_draw_generation &&
            (!newest || e.widget->serial() > newest->serial()))
            newest = e.widget;
    }
    // If serial 9 was counted and its menu closes, a menu with serial 5 that gets the keys back is
    // not above 9 and does not count.
    if (newest && newest->serial() > newest_front_serial) {
        newest_front_serial = newest->serial();
        fresh_front_count = next_nonzero(fresh_front_count);
        // One line a menu that comes to the front: a log that ends in a lost key press says
        // which menu took it.
        debug_printf("menus: %s (object %d) takes the keys", readable_type_name(typeid(*newest)).c_str(),
                     int(newest->serial()));
    }
}

// A new widget may place the pointer on its cursor during its first drawn frames: the front
// widgets that ask are asked in turn until one places it.
void CWidgets::place_new_pointer()
{
    const std::uint32_t front_z = entries.empty() ? 0 : entries.front().widget->z_;
    bool asked = false, seen = false, placed = false;
    pass_counter = next_nonzero(pass_counter);
    const std::uint32_t pass = pass_counter;
    for (bool restart = true; restart && !placed;) {
        restart = false;
        const std::uint32_t rev = revision;
        for (size_t i = 0; i < entries.size() && !placed; ++i) {
            if (entries[i].stamp == pass)
                continue;
            entries[i].stamp = pass;
            CWidget* w = entries[i].widget;
            if (w->pass_stamp != previous_draw_generation)
                continue;
            // Frames in which no widget was drawn do not use up the countdown, so a new widget
            // gets its chance only once it is on screen.
            seen = true;
            if (w->pointer_flag != 0 && w->IsInputEnabled() && w->z_ == front_z) {
                asked = true;
                placed = w->WarpMouseToCursor(w->pointer_flag == 2, false);
            }
            if (revision != rev) {
                restart = true;
                break;
            }
        }
    }
    // Asking ends the countdown even if no widget placed the pointer. Otherwise a count of 3 runs
    // out after three frames with drawn widgets, and the flags are then cleared so that nobody is
    // asked later.
    if (asked)
        new_widget_countdown = 0;
    else if (seen)
        new_widget_countdown -= 1;
    if (new_widget_countdown <= 0)
        for (entry_t& e : entries)
            e.widget->pointer_flag = 0;
}

// A pointer event when the pointer moved, or when a change asks for the place to be seen again.
void CWidgets::queue_pointer(std::uint32_t mask)
{
    POINT pt;
    // When there is no pointer, the position is still filled with the lowest LONG values, so
    // leaving the window counts as a move and widgets get an event for it.
    ui::pointer_position(pt);
    if (pt.x != last_x || pt.y != last_y) {
        last_x = pt.x;
        last_y = pt.y;
        events.push_back({INPUT_POINTER, mask, last_x, last_y});
        // The queued event has to find a widget again; in frames without a pointer event the
        // earlier answer stands.
        pointer_over = false;
    } else if (reevaluate_pointer) {
        events.push_back({INPUT_POINTER, mask | EVENT_RESENT, last_x, last_y});
        pointer_over = false;
    }
    reevaluate_pointer = false;
}

// The long cancel: cancel held half a second cancels once, whether or not the front widget
// waits for it. True while the front widget takes cancel as a long cancel.
bool CWidgets::step_long_cancel(std::uint32_t mask, const bool* held)
{
    scoped_critical_section lc(GetLongCancelLock());
    std::shared_ptr<CWidget::CLongCancel> record = CWidget::GetLongCancel();
    if (!record)
        return false;
    CWidget* front = entries.empty() ? nullptr : entries.front().widget;
    // Worked out before the record changes below, because the release branch rewrites both the
    // state and the deadline it depends on.
    const bool long_mode = front && front->HasLongCancel() &&
                           !(record->state > 0 && (std::isinf(record->deadline) || std::isnan(record->deadline)));
    if (!held[INPUT_CANCEL] && !held[INPUT_MOUSE_RIGHT]) {
        if (record->state > 0)
            record->deadline = std::numeric_limits<double>::infinity();
        record->state = -1;
        return long_mode;
    }
    const double now = ui::now_seconds();
    // A negative state means no hold is running. A press at 10.0 seconds sets the deadline to
    // 10.5, and later frames of the same hold leave it there.
    if (record->state < 0) {
        record->deadline = now + 0.5;
        record->state = 1;
    }
    if (now >= record->deadline) {
        if (held[INPUT_CANCEL]) {
            events.push_back({INPUT_CANCEL, mask | EVENT_DOWN, last_x, last_y});
        } else {
            events.push_back({INPUT_MOUSE_RIGHT, mask | EVENT_DOWN, last_x, last_y});
            events.push_back({INPUT_MOUSE_RIGHT, mask, last_x, last_y});
        }
        // From here the hold is silent for the ordinary path: queue_presses ignores a waiting
        // input, and queue_releases lets it go without an event.
        input_states[INPUT_CANCEL] = kWaiting;
        input_states[INPUT_MOUSE_RIGHT] = kWaiting;
    }
    return long_mode;
}

// The inputs let go since the last frame; a long cancel's release still counts as held.
void CWidgets::queue_releases(std::uint32_t mask, const bool* held, bool long_mode)
{
    for (int id = 1; id <= 24; ++id) {
        if (held[id] || input_states[id] == kReleased)
            continue;
        if (input_states[id] == kHeld) {
            std::uint32_t f = mask;
            // In long mode queue_presses held the press back, so a short tap is delivered here:
            // cancel let go after 0.2 seconds arrives as a press on release.
            if (id == INPUT_CANCEL && long_mode)
                f |= EVENT_DOWN;
            events.push_back({Input_ID(id), f, last_x, last_y});
        }
        // A waiting input gets here without an event and can be pressed again from the next frame.
        input_states[id] = kReleased;
    }
}

// The inputs pressed since the last frame, and the held ones' repeats after the delay.
void CWidgets::queue_presses(std::uint32_t mask, const bool* held, bool long_mode)
{
    const input::InputState& s = input::GetInputState();
    for (int id = 1; id <= 24; ++id) {
        if (!held[id])
            continue;
        if (id == INPUT_CANCEL && long_mode) {
            // Only the state is noted; the event comes from queue_releases or step_long_cancel,
            // depending on how long the hold lasts.
            if (input_states[id] == kReleased)
                input_states[id] = kHeld;
            continue;
        }
        if (input_states[id] == kReleased) {
            input_states[id] = kHeld;
            next_repeat[id] = ui::now_seconds() + s.repeatDelay;
            events.push_back({Input_ID(id), mask | EVENT_DOWN, last_x, last_y});
        } else if (input_states[id] == kHeld) {
            const double now = ui::now_seconds();
            if (now >= next_repeat[id]) {
                const double old = next_repeat[id];
                // Half of the lateness is forgiven: due at 10.00, seen at 10.04 with an interval
                // of 0.05, the next repeat falls at 10.07. After a long stall this gives at most
                // one repeat a frame, with the backlog shrinking quickly.
                next_repeat[id] = old + (now - old) * 0.5 + s.repeatInterval;
                events.push_back({Input_ID(id), mask | EVENT_DOWN | EVENT_REPEAT, last_x, last_y});
            }
        }
    }
}

// One wheel event a direction a frame.
void CWidgets::queue_wheel()
{
    const input::InputState& s = input::GetInputState();
    if (!ui::host().wheel_enable || s.wheelHalf <= 0)
        return;
    wheel_accumulator += s.mouseNow.wheel;
    // The accumulator restarts on the far side of zero, not at zero. Say wheelHalf is 60 and
    // wheelHalfLess 59: after a down event it stands at 59, so another 120 down reaches -61 and
    // fires, and a turn back up fires after 2. Whatever went beyond the threshold is dropped.
    if (wheel_accumulator < -s.wheelHalf) {
        wheel_accumulator = s.wheelHalfLess;
        QueueWheel(INPUT_WHEEL_DOWN);
    }
    if (wheel_accumulator > s.wheelHalf) {
        wheel_accumulator = -s.wheelHalfLess;
        QueueWheel(INPUT_WHEEL_UP);
    }
}

// The queued events go to the front group; then the pointer's shape.
void CWidgets::dispatch_events()
{
    if (events.empty()) {
        // The shape is requested again even in a frame without events, from the last known answer.
        if (pointer_over)
            PointerOver(nullptr);
        else
            PointerLeft();
        return;
    }
    RestoreOrder();
    // Fixed for the whole batch, so a group raised by one event does not receive the events queued
    // behind it.
    const std::uint32_t front_z = entries.empty() ? 0 : entries.front().widget->z_;
    std::shared_ptr<CHasChangeMouseCursor> candidate;
    while (!events.empty()) {
        // Copied and removed before dispatch, because a handler may change the queue, for instance
        // through ResetInput, which empties it.
        InputEvent e = events.front();
        events.pop_front();
        std::uint32_t flags = 0;
        DispatchEvent(e, front_z, flags, candidate);
    }
    if (pointer_over)
        PointerOver(candidate);
    else
        PointerLeft();
}

// One frame of input. Without widgets it only resets, and without input devices it leaves the
// states as they are.
void CWidgets::input_half(double)
{
    {
        widgets_lock_t lock;
        note_input_front();
    }
    if (entries.empty()) {
        ResetInput();
        return;
    }
    if (!ui::input_present())
        return;
    widgets_lock_t lock;
    reset_armed = true;

    // The frame's inputs become events, in this order, and go to the front widgets.
    if (new_widget_countdown > 0)
        place_new_pointer();
    const std::uint32_t mask = modifier_mask(input::GetInputState());
    // The pointer goes first because it updates last_x and last_y, which the later events carry.
    queue_pointer(mask);
    bool held[kInputCount + 1] = {};
    held_inputs(input::GetInputState(), mask, held);
    const bool long_mode = step_long_cancel(mask, held);
    // Runs after the long cancel step, which may have set inputs to waiting and decides how cancel
    // is reported.
    queue_releases(mask, held, long_mode);
    queue_presses(mask, held, long_mode);
    queue_wheel();
    dispatch_events();
}

} // namespace menu2
