// The title's controls as window messages.
#include "menus/title/title_input.h"

#include <windows.h>

#include <cstdlib>

namespace tovel::title {

namespace {

bool bit(uint32_t set, int index) { return (set >> index) & 1u; }

}  // namespace

// Turns one frame's device states into messages, in the order directions, mouse buttons, confirm,
// cancel, pages. The repeat timers, last keys and held flags live on between calls, and each call
// takes f.step off a running timer, so it is meant to run once a frame.
TitleInput::Result TitleInput::Update(const TitleInputFrame& f)
{
    Result r;
    bool fast = f.ctrl_held || f.custom6_went_down || bit(f.pad_now, 2);
    // Only the reported step is multiplied; the repeat timers below go on counting in f.step.
    r.step = fast ? f.step * 10.0 : f.step;

    if (blocked_) {
        r.blocked = true;
        bool any = (f.pad_now & 0xFFu) != 0 || bit(f.mouse_now, 0) || bit(f.mouse_now, 1) || bit(f.mouse_now, 3) ||
                   bit(f.mouse_now, 4) || f.backspace_now || f.space_now || f.c3_now;
        // The block ends when all of these are up, but this call still reports it; the next is the
        // first without. Messages are built meanwhile, and the result's flag tells the caller of
        // the block.
        if (!any)
            blocked_ = false;
    }

    // Directions: the stick, or the wheel for up and down.
    int32_t threshold = f.axis_range * 9 / 10;
    // A range of 1000 asks for 900. A range of 0 or 1 would give 0, and a centred stick would
    // count as deflected.
    if (threshold < 1)
        threshold = 1;
    bool use_wheel = f.wheel_enabled && f.has_wheel;
    int direction[2] = {0, 0};  // -1 left/up, +1 right/down
    int32_t values[2] = {f.axis_x, f.axis_y};
    for (int a = 0; a < 2; ++a) {
        Axis& axis = axes_[a];
        int deflection = 0;
        if (a == 1 && use_wheel) {
            if (f.wheel != 0) {
                deflection = f.wheel > 0 ? -1 : 1;  // turned forward: up
                axis.timer = 0;                    // every notch counts
            }
        } else if (f.pad_present && std::abs(int64_t(values[a])) >= threshold) {
            deflection = values[a] < 0 ? -1 : 1;
        }
        // The first deflection is given at once and then waits first_delay, later ones
        // repeat_delay; letting go starts over. The frame that uses up the timer gives nothing
        // yet: with a delay of 0.5 and steps of 0.25, two frames pass silently and the third gives
        // the key again.
        if (deflection == 0) {
            axis.timer = 0;
            axis.first = true;
        } else if (axis.timer > 0) {
            axis.timer -= f.step;
        } else {
            direction[a] = deflection;
            axis.timer = axis.first ? f.first_delay : f.repeat_delay;
            axis.first = false;
        }
        axis.deflected = deflection != 0;
    }
    // One direction a frame at most: the axis with the larger stick value wins, a tie going to
    // left and right. The dropped axis has already restarted its timer, so it waits out its delay.
    if (direction[0] && direction[1]) {
        if (std::abs(int64_t(f.axis_x)) >= std::abs(int64_t(f.axis_y)))
            direction[1] = 0;
        else
            direction[0] = 0;
    }
    for (int a = 0; a < 2; ++a) {
        if (direction[a]) {
            unsigned key = a == 0 ? (direction[a] < 0 ? VK_LEFT : VK_RIGHT) : (direction[a] < 0 ? VK_UP : VK_DOWN);
            r.messages.push_back({WM_KEYDOWN, key});
            axes_[a].last_key = key;
        }
    }
    // One key-up when a direction that was given is let go.
    unsigned up_key = 0;
    for (Axis& axis : axes_) {
        if (axis.deflected || axis.last_key == 0)
            continue;
        if (up_key == 0)
            up_key = axis.last_key;
        // Cleared even for the axis whose key-up is not sent: when both are let go in one frame,
        // only the horizontal key gets one.
        axis.last_key = 0;
    }
    if (up_key)
        r.messages.push_back({WM_KEYUP, up_key});

    // Mouse buttons.
    auto went_down = [](bool now, bool before) { return now && !before; };
    for (int b = 0; b < 2; ++b) {
        bool now = bit(f.mouse_now, b), before = bit(f.mouse_before, b);
        if (now && !before)
            r.messages.push_back({unsigned(b == 0 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN), 0});
        else if (!now && before)
            r.messages.push_back({unsigned(b == 0 ? WM_LBUTTONUP : WM_RBUTTONUP), 0});
    }

    // Confirm and cancel: one key-down per press of either pad button.
    bool confirm_now = bit(f.pad_now, 0) || bit(f.pad_now, 3);
    // The held flag covers both pad buttons together, so pressing the second while the first is
    // down sends nothing, and the key-up waits until both are up.
    if ((confirm_now && !confirm_held_) || went_down(f.c3_now, f.c3_before))
        r.messages.push_back({WM_KEYDOWN, VK_RETURN});
    else if (!confirm_now && confirm_held_)
        r.messages.push_back({WM_KEYUP, VK_RETURN});
    confirm_held_ = confirm_now;
    bool cancel_now = bit(f.pad_now, 1) || bit(f.pad_now, 2);
    if ((cancel_now && !cancel_held_) || went_down(f.backspace_now, f.backspace_before) ||
        went_down(f.space_now, f.space_before))
        r.messages.push_back({WM_KEYDOWN, VK_ESCAPE});
    else if (!cancel_now && cancel_held_)
        r.messages.push_back({WM_KEYUP, VK_ESCAPE});
    cancel_held_ = cancel_now;

    // Pages.
    auto pad_down = [&](int b) { return bit(f.pad_now, b) && !bit(f.pad_before, b); };
    auto mouse_down = [&](int b) { return bit(f.mouse_now, b) && !bit(f.mouse_before, b); };
    // Several sources going down in the same frame still give one message, and pages get no
    // key-up.
    if (mouse_down(3) || pad_down(4) || pad_down(6))
        r.messages.push_back({WM_KEYDOWN, VK_PRIOR});
    if (mouse_down(4) || pad_down(5) || pad_down(7))
        r.messages.push_back({WM_KEYDOWN, VK_NEXT});
    return r;
}

}  // namespace tovel::title
