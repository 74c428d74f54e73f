// Report lines of the script engine to the debug log, with a capture for tests.
#include "script/script_log.h"

#include "script/host/host_services_local.h"

namespace {
std::function<void(const std::wstring&)> g_capture;
}

void ScriptLogLine(const std::wstring& text)
{
    if (!script_host::debug_enabled()) return;
    if (g_capture) g_capture(text + L"\r\n");
    script_host::debug_line(text);
}

void ScriptLogRaw(const std::wstring& text, bool line_end)
{
    if (g_capture) g_capture(line_end ? text + L"\r\n" : text);
    script_host::debug_raw(text, line_end);
}

bool ScriptLogEnabled() { return script_host::debug_enabled(); }

void SetScriptLogCaptureForTests(std::function<void(const std::wstring&)> capture)
{
    g_capture = std::move(capture);
}
