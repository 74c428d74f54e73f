/*
 * Owns the single input record that callers share and change by reference.
 */
#include "script/message/script_input.h"

#include "input_audio/input/device_tables.h"

namespace {
ScriptInputState g_input;
}

ScriptInputState& GetScriptInputState() { return g_input; }

void ResetScriptWheel() { g_input.wheel_accumulator = input::GetInputState().wheelHalfLess; }
