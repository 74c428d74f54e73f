// The engine's link to the scenario script engine: starting a script at a label, the Lua state
// for a collection at teardown, the reading modes a queued call switches off, the script's
// fast-forward switch, and which scenario a battle was started from.
#pragma once

#include <string>

#include "foundation/strings/shared_string.h"

struct lua_State;

namespace tovel::core::script_link {

// Runs `label` of the script data file `script_name` (read folder 6); true when it started.
bool call_script(const std::wstring& script_name, const std::string& label);
// The running scenario's Lua state, or null before the script engine starts.
lua_State* lua_state();
// True while the script engine fast-forwards.
bool skip_switch();
// Automatic reading off, and the skip mode toggled off when it is on: a queued call starts with
// both off, so a battle's script does not race past its lines.
void reading_modes_off();

} // namespace tovel::core::script_link

namespace tovel::core {

// The file path of the scenario script that is running, for the battle system: the topmost frame
// that is not a test script ("test", "battle_test"); when every frame is one, the top frame;
// empty without frames.
shared_wstring current_script_path();

} // namespace tovel::core
