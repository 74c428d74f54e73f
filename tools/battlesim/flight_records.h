// What a decision's action sends flying, as the scenario describes it: the rules hand the
// presentation a travel of the acting unit and a list of flying units and effects; a decision
// (or a scripted turn's skill) may carry them under "flights" so that the presenting and the
// drawn runs play them:
//   "flights": {"travel": {"to": [X, Y], "final": [X, Y], "distance": D, "height": H,
//                          "time_factor": F, "arc": A, "effect": E, "jump": true, "log": "text"},
//               "projectile": [{"unit": "label"} or {"effect": ID, "kind": ID, "flags": N},
//                              with "target": [X, Y], "outcome": N, "start": N, "high_arc": 0/1,
//                              "log": "text"}, ...]}
// The travel starts at the user's cell; the projectile flies from the user's cell. A bad value
// throws scenario_error naming its place.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "tools/battlesim/decision_support.h"

namespace battlesim {

// The first action of the list, which carries what a decision adds to it; none is a bad scenario
// (`at` names the place).
tovel::battle::act::action_t& carrying_action(const tovel::battle::act::order_list_t& orders, const std::string& at);

// Hangs the decision body's "flights" (if any) on the first action of the list; a body with
// "flights" whose decision made no action is a bad scenario.
void attach_flights(const nlohmann::json& body, const std::string& where, const std::map<std::string, unit_ptr>& units,
                    tovel::battle::act::order_list_t& orders);

} // namespace battlesim
