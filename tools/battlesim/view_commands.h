// The "view" decisions that queue one of the facade's HUD commands by its maker's name, as the
// battle system would: the command runs when the view's shared sequence reaches it.
//   add_valet_cockpit  "character" (the face's actor id), "level", "order", "late", "unit", "hp",
//                      "max_hp", "owner": a valet panel bound to a unit; the relocation sorts it in
//   set_valet_hp       "unit", "hp", "max_hp", "immediate"
//   remove_valet       "unit", "immediate"
//   update_dp_values   "value", "immediate"
//   show_caption       "text", "second" (a second line makes it the two-line wide band), "wide",
//                      "owner"
//   show_scope         "kind", "at_once", "owner"
//   show_loss          "hide" (default true; false shows the read-outs again), "immediate"
//   set_darkness       "key", "level"
//   show_miasma        "level", "immediate"
//   pop_image          "info", "x", "y", "curve", "effect_unit": a unit kind's icon over the cell
//   pop_result_image   "x", "y": image 1014 over the cell
//   pop_result_kind    "value", "x", "y": the value's element icon over the cell
//   pop_exclamation    "x", "y"
//   release            "owner": the named owner let go (its captions, scope and valets end)
//   hud                nothing queued: the HUD's live panels and their widgets are written to the
//                      log at once (hud_snapshot.h)
// An "owner" is a name (default "run"); the first decision naming it makes it, and it lives until
// released or the run ends.
#pragma once

#include <ostream>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tovel::Interface {
class interface_t;
}

namespace battlesim {

// The operation names above.
const std::set<std::string>& view_command_names();

// Queues the named command on the facade's view; false when the name is not one of them.
bool view_command(tovel::Interface::interface_t& facade, const nlohmann::json& decision, const std::string& where,
                  std::ostream& out);

// Lets go of every owner.
void release_view_owners();

} // namespace battlesim
