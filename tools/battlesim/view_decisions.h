// The "view" decisions of a scenario: HUD operations on the view's cockpit, standing in for the
// battle system, each followed by a number of frames. Playing runs draw them; a run without a
// view only names them.
//   {"view": {"do": NAME, ...arguments..., "frames": N}}
// NAME and its arguments:
//   markers  "detection" (the marker detection flags, default all), "reveal" (the whole radar
//            shown, default true): every actor's marker and the radar refreshed
//   radar    "mode" (1 off, 2 corner, 3 whole screen; others as the cockpit takes them)
//   ping     "kind": the kind's ping counter back to 0
//   alert    "on" (default true)
//   anacoustic "on" (default true)
//   log      "text", "serial" (default 0): a line of the battle log
//   squeeze  the log's narrowing token, held until the run ends
//   notice   "text" or "sub_key" (battle text 0), "offset" (default 0): the notice box
//   history  "start" (default 0): the log's history window
//   backdrop "colour" (default 0xFF808080): the screen cleared to the colour behind the HUD
//   panels   "face", "level", "hp", "max_hp", "mp", "max_mp", "satiety", "floor": the HUD's
//            player, MP, TP and floor panels set up
//   hp       "hp", "max_hp", "immediate": the player panel's HP
//   wait     nothing (only the frames)
//   objects  objects the battle places from here on get their actors, and a dropped item lands
//            on its cell, as on the game's view (not with the battle's other view hooks)
//   and the facade's HUD commands by their makers' names (tools/battlesim/view_commands.h)
// Unknown names and arguments of a wrong type throw scenario_error naming the place.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tovel::Interface {
class interface_t;
}

namespace battlesim {

// Writes "view NAME" to the log and carries the operation out on the facade's view; returns the
// decision's frame count (0 to 100000).
int view_decision(tovel::Interface::interface_t& facade, const nlohmann::json& decision, const std::string& where,
                  std::ostream& out);

// The frame count of a view decision, checked, for runs without a view.
int view_decision_frames(const nlohmann::json& decision, const std::string& where);

// Lets go of the tokens the decisions held (before the view goes).
void release_view_tokens();

} // namespace battlesim
