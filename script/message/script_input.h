// The script process's input timers and its wheel accumulator. The frame step runs them down and
// adds the wheel's motion; the backlog window sets the timers when it opens and closes and turns
// the wheel into scrolling; the text reveal asks whether the wheel advances the page.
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
