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

// The scenario scene's answers for the two calls above, installed when the scene connects at
// start-up. A null entry: the script does not fast-forward; there is nothing to switch off.
struct reading_modes_t {
    bool (*skip_switch)() = nullptr;
    void (*modes_off)() = nullptr;
};
void install_reading_modes(const reading_modes_t& modes);

} // namespace tovel::core::script_link

namespace tovel::core {

// The file path of the scenario script that is running, for the battle system: the topmost frame
// that is not a test script ("test", "battle_test"); when every frame is one, the top frame;
// empty without frames.
shared_wstring current_script_path();
// The same scenario's script name, as `call_script` takes it; empty without frames.
std::wstring current_script_name();

} // namespace tovel::core
