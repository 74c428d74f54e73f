// The engine's report lines through the program's debug log.
#include "script/host/host_services_local.h"

#include "foundation/log/debug_log.h"

namespace script_host {

// Script text is an argument, never the format.
void debug_line(const std::wstring& text) { debug_wprintf(L"%s", text.c_str()); }

void debug_raw(const std::wstring& text, bool line_end) { debug_output_w(text.empty() ? nullptr : text.c_str(), line_end); }

bool debug_enabled() { return DebugLogEnabled.load() != 0; }

} // namespace script_host
