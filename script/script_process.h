// What the script engine's host side needs of the script process ("Script", one per frame):
// the host callback of the context, the wheel accumulator, the restart request and the cancel
// label of the newest script process.
//
// The process itself is a scene of the shell (app/process, built with the shell's layer). It
// installs its operations here at start-up; until then (tools and the engine's own tests) one
// implicit script process stands for it while a context has frames, whose answers keep the run
// loop going.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct ScriptContext;

// Event 3: 1 when the top process is a script process; 4: creates a script process; 5: releases
// the top process. Answers 1 otherwise.
int32_t ScriptHostCallback(ScriptContext* context, int32_t event, int32_t result, uint32_t user_data);

// Sets the wheel accumulator to its rest value, so wheel motion from before is not acted on.
void ResetScriptWheelAccumulator();

void RequestScriptRestart();
bool IsScriptRestartRequested();
void ClearScriptRestartRequest();

// The cancel label of the newest script process: a non-empty text stores it; null or empty
// empties it and clears the cancel input flag. False when no script process exists.
bool SetScriptCancelLabel(const char* label);
// False when it is empty or no script process exists.
bool GetScriptCancelLabel(std::string& label);
bool IsScriptCancelInput();

// The script process's operations; a null entry keeps the implicit process's answer.
struct ScriptProcessHooks {
    int32_t (*host_callback)(ScriptContext* context, int32_t event, int32_t result, uint32_t user_data) = nullptr;
    void (*reset_wheel)() = nullptr;
    bool (*set_cancel_label)(const char* label) = nullptr;
    bool (*get_cancel_label)(std::string& label) = nullptr;
    bool (*is_cancel_input)() = nullptr;
};
void InstallScriptProcessHooks(const ScriptProcessHooks& hooks);
