// The script process's input timers, its wheel accumulator and the key-repeat filter of its key
// users. The frame step runs them down and adds the wheel's motion; the backlog window sets the
// timers when it opens and closes and turns the wheel into scrolling; the text reveal asks whether
// the wheel advances the page; the backlog and the button bar let held keys through the filter.
// Main thread only.
#pragma once

#include <cstdint>

struct ScriptInputState {
    // Sum of the wheel's motion since the last reset; at rest it holds the input layer's
    // wheelHalfLess. Below -wheelHalf: a notch toward the player.
    int32_t wheel_accumulator = 0;
    // Seconds the frame counts as busy (input is not acted on).
    double input_hold = 0;
    // Seconds wheel notches are not acted on.
    double wheel_hold = 0;
};

ScriptInputState& GetScriptInputState();
// The accumulator back to its rest value (the input layer's wheelHalfLess).
void ResetScriptWheel();

// A held command acts at once, again after the input layer's repeat delay and then at its repeat
// interval; no command (0) or another one starts over.
struct KeyRepeatGate {
    bool active = false;
    double remaining = 0;
    int command = 0;

    // Whether the frame's command (0: none) acts, dt the frame's seconds.
    bool Pass(int next, double dt);
};
