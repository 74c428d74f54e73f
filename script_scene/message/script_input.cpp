/*
 * Holds the script process's input timers and wheel sum, and turns a held command into one
 * immediate action followed by timed repeats.
 */
#include "script_scene/message/script_input.h"

#include "input_audio/input/device_tables.h"

namespace {
ScriptInputState g_input;
}

ScriptInputState& GetScriptInputState() { return g_input; }

void ResetScriptWheel() { g_input.wheel_accumulator = input::GetInputState().wheelHalfLess; }

bool KeyRepeatGate::Pass(int next, double dt)
{
    if (next == 0) {
        *this = KeyRepeatGate{};
        return false;
    }
    const input::InputState& s = input::GetInputState();
    if (!active || next != command) {
        active = true;
        command = next;
        remaining = s.repeatDelay;
        return true;
    }
    remaining -= dt;
    if (remaining > 0)
        return false;
    // Added, not assigned, so the overshoot counts: -0.01 with interval 0.04 leaves 0.03 until the
    // next repeat.
    remaining += s.repeatInterval > 0 ? s.repeatInterval : 0.04;
    if (remaining <= 0)
        remaining = s.repeatInterval;
    return true;
}
