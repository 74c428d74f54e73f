// The data interface frames of a driven battle: {"io": SLOT, "args": [...]} calls one operation of
// the battle's data interface as a menu would, then prints its answer, the bag and what lies
// under the player.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace battlesim {

// Runs the frame's data interface call, when it has one; a bad slot or argument throws
// scenario_error naming the place. Slot 10 holds the radar handle and slot 25 a caption's owner
// under a number (their last argument) until {"release": NUMBER}.
void run_io_frame(const nlohmann::json& frame, const std::string& where, int64_t frame_number, std::ostream& out);
// {"release": NUMBER}: lets go of what the number holds and prints the radar's state after.
void release_io_hold(const nlohmann::json& number, const std::string& where, int64_t frame_number, std::ostream& out);
// Lets go of every hold (the end of the drive).
void release_io_holds();
// {"bag": true}: the bag's entries and the items lying on the floor, each line under the prefix.
void print_bag_and_floor(std::ostream& out, const std::string& prefix);

} // namespace battlesim
