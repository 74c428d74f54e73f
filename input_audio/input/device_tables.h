// The input device object's state tables and the per-poll repeat clock: the 256 virtual-key bytes,
// mouse samples, the pad state with its merged direction and the repeat stamps of this and the
// previous poll. The frame step adds the frame time to `clock` and polls once; everything else
// reads these tables between two polls (main thread only).
//
// Repeat stamps are seconds on `clock`: 0 not pressed; negative: pressed or repeated in this poll
// (its absolute value is the time of the next repeat); positive: held, waiting for that time.
#pragma once

#include <cstdint>

namespace input {

struct MouseSample {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
    uint8_t buttons[8] = {};
};

// The DirectInput DIJOYSTATE2 layout (272 bytes) followed by the first hat as a vector and the
// merged direction of stick and hat.
struct PadState {
    int32_t lX, lY, lZ, lRx, lRy, lRz;
    int32_t rglSlider[2];
    uint32_t rgdwPOV[4];
    uint8_t rgbButtons[128];
    int32_t velocity[8], acceleration[8], force[8];
    int32_t povX, povY, dirX, dirY;
};
static_assert(sizeof(PadState) == 272 + 16, "PadState is DIJOYSTATE2 and four words");
void ResetPadState(PadState& pad);

// An XInput game pad as read: buttons, triggers and thumbs.
struct Gamepad {
    uint16_t wButtons = 0;
    uint8_t bLeftTrigger = 0;
    uint8_t bRightTrigger = 0;
    int16_t sThumbLX = 0, sThumbLY = 0, sThumbRX = 0, sThumbRY = 0;
};

struct XInputPad {
    int32_t userIndex = 0;
    Gamepad gamepad;
    uint32_t flags = 0;
    int32_t mergedX = 0, mergedY = 0;
    Gamepad prevGamepad;
    uint32_t prevFlags = 0;
    int32_t prevMergedX = 0, prevMergedY = 0;
    double flagRepeat[32] = {};
};

struct InputState {
    uint8_t keys[256] = {};
    uint8_t prevKeys[256] = {};
    double repeatDelay = 0.5;
    double repeatInterval = 0.04;
    double clock = 0;
    MouseSample mouseNow, mousePrev;
    int32_t wheelDelta = 120, wheelHalf = 60, wheelHalfLess = 59;
    PadState pad{}, padPrev{};
    int32_t rangeMin = -1000, rangeMax = 1000;
    int32_t dirThreshold = 500;
    uint32_t povCount = 0; // hats of the selected pad
    bool hasXInput = false;
    XInputPad xinput;
    double keyRepeat[256] = {};
    double mouseRepeat[8] = {};
    double padRepeat[128] = {};
    double dirRepeat[4] = {};
};

// The tables of the one input device object (always present; a poll fills them).
InputState& GetInputState();
// Puts the tables back to their start state; the devices stay.
void ResetInputState();

// Stick and hat merged: a component counts beyond a third of the range; the mean when both count.
void MergeStickAndPov(int32_t sx, int32_t sy, int32_t hx, int32_t hy, int32_t min, int32_t max, int32_t& outX,
                      int32_t& outY);
// Fills a pad state from an XInput game pad (sticks scaled to the range, up negative, D-pad as hat).
void XInputToJoyState(const Gamepad& g, int32_t rangeMin, int32_t rangeMax, PadState& pad);
// Takes a new XInput reading into the state as the poll does (the seam tests feed pads through).
void FeedXInput(InputState& s, const Gamepad* g);
// Takes a new DirectInput reading (null: the pad failed and reads as released).
void FeedPadState(InputState& s, const PadState* pad);
// The hat as a vector and the merged direction (both pad kinds).
void UpdatePadDirection(InputState& s);
// One repeat stamp from the button's state now and before.
double NextRepeatStamp(double stamp, bool now, bool before, double clock, double delay, double interval);
// Every repeat stamp of the poll.
void UpdateRepeatStamps(InputState& s);

bool key_pressed(int code);
bool key_released(int code);
bool mouse_released(int index);
bool pad_button_held(int index);
// Trigger state of an XInput pad: bit 0 left, bit 1 right; 0 for other pads.
int input_device_mode();

} // namespace input
