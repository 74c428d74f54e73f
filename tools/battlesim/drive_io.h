// The data interface frames of a driven battle: {"io": SLOT, "args": [...]} calls one operation of
// the battle's data interface as a menu would, then prints its answer, the bag and what lies
// under the player.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace battlesim {

// Runs the frame's data interface call, when it has one; a bad slot or argument throws
// scenario_error naming the place.
void run_io_frame(const nlohmann::json& frame, const std::string& where, int64_t frame_number, std::ostream& out);

} // namespace battlesim
