// The script engine's side of the script process: the restart request, and the calls that reach
// the process through the operations it installed (or the implicit process without them).
#include "script/script_process.h"

#include "script/LuaScript.h"

namespace {
ScriptProcessHooks g_hooks;
bool g_restart_request = false;
// The implicit process's cancel label while no process is installed.
std::string g_cancel_label;
bool g_cancel_input = false;

bool has_implicit_process()
{
    ScriptContext* context = GetScriptContext();
    return context && !context->frames.empty();
}
} // namespace

void InstallScriptProcessHooks(const ScriptProcessHooks& hooks) { g_hooks = hooks; }

int32_t ScriptHostCallback(ScriptContext* context, int32_t event, int32_t result, uint32_t user_data)
{
    if (g_hooks.host_callback)
        return g_hooks.host_callback(context, event, result, user_data);
    if (event == 5 && context && context->frames.empty()) {
        g_cancel_label.clear();
        g_cancel_input = false;
    }
    return 1;
}

void ResetScriptWheelAccumulator()
{
    if (g_hooks.reset_wheel)
        g_hooks.reset_wheel();
}

void RequestScriptRestart() { g_restart_request = true; }
bool IsScriptRestartRequested() { return g_restart_request; }
void ClearScriptRestartRequest() { g_restart_request = false; }

bool SetScriptCancelLabel(const char* label)
{
    if (g_hooks.set_cancel_label)
        return g_hooks.set_cancel_label(label);
    if (!has_implicit_process())
        return false;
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
    if (g_hooks.get_cancel_label)
        return g_hooks.get_cancel_label(label);
    if (!has_implicit_process() || g_cancel_label.empty())
        return false;
    label = g_cancel_label;
    return true;
}

bool IsScriptCancelInput()
{
    if (g_hooks.is_cancel_input)
        return g_hooks.is_cancel_input();
    return has_implicit_process() && g_cancel_input;
}
