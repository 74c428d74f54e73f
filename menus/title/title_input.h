// The title's controls turned into window messages: the pad's stick (and the mouse wheel when
// "WheelEnable" is on) into arrow keys with a repeat delay, mouse buttons into button messages,
// pad buttons and a few keys into Return, Escape, Page Up and Page Down. The title handles only
// window messages, so the pad, the wheel and the keyboard all reach it the same way.
//
// TitleInput keeps the repeat timers and the held states between updates; a frame's controls
// come in as a TitleInputFrame snapshot, so tests drive it without devices. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace tovel::title {

struct TitleInputFrame {
    double step = 0;              // the frame's step, seconds
    bool ctrl_held = false;       // GetAsyncKeyState(VK_CONTROL)
    bool custom6_went_down = false;
    bool pad_present = false;
    int32_t axis_x = 0, axis_y = 0, axis_range = 1000;
    int32_t wheel = 0;            // notches this update, forward positive
    bool wheel_enabled = false;   // the setting "WheelEnable"
    bool has_wheel = false;       // the system reports a mouse wheel
    uint32_t pad_now = 0, pad_before = 0;   // buttons 0-31
    uint8_t mouse_now = 0, mouse_before = 0; // buttons 0-7
    bool c3_now = false, c3_before = false;  // VK_GAMEPAD_A
    bool backspace_now = false, backspace_before = false;
    bool space_now = false, space_before = false;
    double first_delay = 0.4, repeat_delay = 0.1;
};

struct TitleMessage {
    unsigned message = 0;
    uintptr_t wparam = 0;
    bool operator==(const TitleMessage&) const = default;
};

class TitleInput {
public:
    // Sets input-blocked-until-released (ActiveMouse).
    void Block() { blocked_ = true; }
    bool blocked() const { return blocked_; }

    struct Result {
        double step = 0;                     // the step the title runs with (x 10 when fast)
        bool blocked = false;                // the title clears its button flags this update
        std::vector<TitleMessage> messages;  // to post to the main window, in order
    };
    Result Update(const TitleInputFrame& frame);

private:
    struct Axis {
        double timer = 0;
        bool first = true;
        bool deflected = false;
        unsigned last_key = 0;
    };
    bool blocked_ = false;
    Axis axes_[2];
    bool confirm_held_ = false, cancel_held_ = false;
};

}  // namespace tovel::title
