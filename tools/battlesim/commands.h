// The scripted probe ("probe --commands"): the scenario's "lua" chunks run one by one, in a Lua
// state holding the battle system's script functions, over the battle the probe built. The battle's
// view is a recorder: every command the battle queues for its view is printed as it is queued,
// one line each, and the camera looks read the scenario's "camera".
#pragma once

#include <ostream>
#include <string>

#include "tools/battlesim/scenario.h"

namespace tovel::battle {
class system_t;
}

namespace battlesim {

// Prints, per chunk, the chunk, the view commands it queued and what it returned, then the floor
// objects and units the chunks left and whether the floor's invariants hold (objects on open
// cells, one a cell, units on walkable cells without overlap); the broken invariant, or empty. A
// chunk that does not load or raises an error throws scenario_error with Lua's message, which
// names "lua[i]" and the line.
std::string run_commands(const scenario_t& scenario, tovel::battle::system_t& battle, std::ostream& out);

// Runs the scenario's "lua" chunks over the running battle in a Lua state holding the battle's
// script functions, printing each chunk and what it returned, with whatever view the battle is
// connected to (run_commands connects the recorder first). Throws scenario_error as run_commands.
void run_lua_chunks(const scenario_t& scenario, std::ostream& out);

} // namespace battlesim
