// Battle saves in the simulator.
//   battlesim save SCENARIO --turns N OUT: the scenario's battle (a generated floor, which the
//   battle then holds as its own so that a restore can make it again) after N real turns, with the
//   scenario's "snapshot_setup" applied before the turns, written as a game-data chunk that carries
//   the battle.
//   battlesim restore [--view] IN [--save OUT]: the chunk decoded, its battle restored and printed
//   (restore_probe.h); with --save the save taken right after the restore. Without --view the
//   battle has no view; with it the battle makes the game's own view (actors and HUD, without a
//   window), the restore queues its actors and HUD commands there, and the view is printed once
//   they have run. A refused input prints "refused: ..." and gives exit code 1.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/battlesim/scenario.h"

namespace battlesim {

// The chunk, or throws scenario_error. log receives the run's turn log.
std::vector<uint8_t> save_battle(const scenario_t& scenario, const std::string& json_text, int32_t turns,
                                 std::ostream& log);

// Restores the chunk and prints the restored battle; false (and "refused: ..." printed) when the
// chunk or its battle is refused. With save_out the chunk saved after the restore; with on_view
// the battle is restored onto the game's view, which is printed after the battle. turns > 0 plays
// that many waiting turns of the player once the chunk is saved (and before the view is printed),
// each printed as the run prints a turn, then the player's HP and the battle's state word.
bool restore_battle(const std::vector<uint8_t>& chunk, std::ostream& out, std::vector<uint8_t>* save_out,
                    bool on_view = false, int32_t turns = 0);

// The "save" and "restore" commands (args from the command name on); the exit code.
int save_main(const std::vector<std::wstring>& args);

} // namespace battlesim
