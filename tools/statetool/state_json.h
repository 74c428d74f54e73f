// The game data as statetool JSON: parts keyed by their chunk keys, ids as numbers or texts in C
// notation, 64-bit values as texts. Item records are looked up in the current data folder.
#pragma once

#include <nlohmann/json.hpp>

namespace statetool {

// Sets every part the JSON names through the game's own setters (after a reset of the game data).
void make_state_json(const nlohmann::ordered_json& state);
// Every part of the current game data; absent records ("status", "dungeon") are left out.
nlohmann::ordered_json print_state_json();

} // namespace statetool
