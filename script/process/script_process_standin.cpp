// STAND-IN until the script process exists: one implicit script process while a context has
// frames, whose answers keep the run loop going. Replace with the process itself.
#include "script/script_process.h"

#include "script/LuaScript.h"

namespace {
bool g_restart_request = false;
std::string g_cancel_label;
bool g_cancel_input = false;

bool has_script_process()
{
    ScriptContext* context = GetScriptContext();
    return context && !context->frames.empty();
}
} // namespace

int32_t ScriptHostCallback(ScriptContext* context, int32_t event, int32_t result, uint32_t user_data)
{
    if (event == 5 && context && context->frames.empty()) {
        g_cancel_label.clear();
        g_cancel_input = false;
    }
    return 1;
}

void ResetScriptWheelAccumulator() {}

void RequestScriptRestart() { g_restart_request = true; }
bool IsScriptRestartRequested() { return g_restart_request; }
void ClearScriptRestartRequest() { g_restart_request = false; }

bool SetScriptCancelLabel(const char* label)
{
    if (!has_script_process()) return false;
    if (label && label[0]) {
        g_cancel_label = label;
    } else {
        g_cancel_label.clear();
        g_cancel_input = false;
    }
    return true;
}

bool GetScriptCancelLabel(std::string& label)
{
    if (!has_script_process() || g_cancel_label.empty()) return false;
    label = g_cancel_label;
    return true;
}

bool IsScriptCancelInput() { return has_script_process() && g_cancel_input; }
