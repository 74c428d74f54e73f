// Stand-in for the script engine link until the script engine serves it: no script runs and
// there is no Lua state.
#include "engine/core/script_link.h"

namespace tovel::core::script_link {

bool call_script(const std::wstring&, const std::string&) { return false; }
lua_State* lua_state() { return nullptr; }
bool skip_switch() { return false; }

} // namespace tovel::core::script_link
