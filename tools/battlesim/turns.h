// The simulator's real turns: each turn the player's scripted decision (wait, a step or a skill
// in a direction; the player waits once the script runs out) goes through the turn's entry, the
// companions and the enemies act through the deciders in the turn's phases, and the player's step
// upkeep follows. Every turn is headed "== turn N" and checked against the turn invariants.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/battlesim/decision_support.h"

namespace tovel::battle {
class system_t;
}

namespace battlesim {

// Runs turns turns of the scenario's "script" (a list of {"wait": {}}, {"step": {"direction": D}}
// or {"skill": {"skill": ID, "direction": D}}). The scenario's "turn_setup" may set the party's
// "satiety", a "time_stop" count, the floor's "spawn" record {"period", "low", "high"} and the
// battle's "drain" switch. With a presenter each turn's orders also play on it (present.h). The
// first broken invariant's name, or empty.
class presenter_t;
std::string run_turns(const nlohmann::json& root, int32_t turns, std::map<std::string, unit_ptr>& units,
                      tovel::battle::system_t& battle, std::ostream& out, presenter_t* presenter = nullptr);

// The stand-in decider of the simulator's computer-controlled units while the game's deciders are
// not installed: a skill on the nearest foe when one reaches it, else a step toward that foe.
void install_simple_decider();

} // namespace battlesim
