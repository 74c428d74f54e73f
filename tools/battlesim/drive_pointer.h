// The driven battle's mouse pointer and its requested actions. The simulator has no camera: a
// pointer given in floor cells is put on the screen at pixels_per_cell per cell, and the ground
// under a screen point is read back the same way, so a pointer at cell (x, y) picks that cell.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "input_audio/input/input_state.h"

namespace tovel::battle {
class system_t;
}

namespace battlesim {

constexpr float pixels_per_cell = 32.0f;

// Reads the ground under a screen point as the simulator lays the floor out (until the drive ends).
void install_drive_ground();
void remove_drive_ground();

// A frame's "pointer": [X, Y] (floor cells) moves the cursor there; "pointer": null takes it off
// the screen. Without the key the cursor stays where it is.
void read_pointer(const nlohmann::json& frame, tovel::input_info::input_inf_t::cursor_t& cursor,
                  const std::string& where);

// A frame's "requests": {"queued": [SKILL...], "command": [SKILL...]}: actions asked for outside a
// command (target 0, slot -1).
void queue_requests(tovel::battle::system_t& battle, const nlohmann::json& requests, const std::string& where);

} // namespace battlesim
