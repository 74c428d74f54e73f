// The engine's link to the scenario script engine: starting a script at a label, the Lua state
// for a collection at teardown, and the script's fast-forward switch.
#pragma once

#include <string>

struct lua_State;

namespace tovel::core::script_link {

// Runs `label` of the script data file `script_name` (read folder 6); true when it started.
bool call_script(const std::wstring& script_name, const std::string& label);
// The running scenario's Lua state, or null before the script engine starts.
lua_State* lua_state();
// True while the script engine fast-forwards.
bool skip_switch();

} // namespace tovel::core::script_link
