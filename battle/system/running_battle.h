// The running battle: at most one battle system exists at a time, from the script's creation
// call to its release. Code outside the battle reaches it here and treats a null result as no
// battle. Code inside the battle receives its system explicitly.
//
// install_battle_data_hooks ties the battle to the game data: the reset of all game data ends a
// running battle, forgets the companions' shared skill set and puts the rules' program-wide state
// back, and the item rolls learn whether a battle runs. The shell calls it once at start-up.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tovel::battle {

class system_t;

// The running battle: the core of the "Battle" process body, or null.
system_t* running_system();
// Makes the battle process with a new battle unless a body exists already: true when a body
// exists afterwards (false when making it failed).
bool create_battle(bool first_flag, bool mp_restored);
// How many battles were made since start: a battle's number while it runs (a save loaded in a
// battle makes another).
std::uint32_t battles_made();
// Drops one reference of the battle process body; at the last one the body leaves the process
// list and lets the battle go.
void release_battle();
// Makes a new battle the running one (ending an earlier one first) and returns it; throws when
// it cannot be made.
system_t& begin_battle(bool first_flag, bool mp_restored);
// What the field side adds to every new battle when it is made (the actors keep their shared model
// loads in `kept_for_battle`); installed at start-up. Empty: nothing.
std::function<void(system_t&)>& battle_created_hook();
// Adds a step to the hook, after what it does already.
void add_battle_created_step(std::function<void(system_t&)> step);
// Ends the running battle, when there is one.
void end_battle();
// The data id of the running battle's player unit (the id of its unit record); 0 when there is no
// battle, no player or no record.
std::int32_t player_unit_data_id();

void install_battle_data_hooks();

} // namespace tovel::battle
