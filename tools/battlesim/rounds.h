// The simulator's "round": every computer-controlled unit decides once through the game's
// decision entry, the companions first and then the hostile units, each list in the game's turn
// order. A unit that does not act on the first pass (no movement) decides again on the second.
// The round counts as one battle turn. `battlesim run --turns N` appends N rounds to the
// scenario's decisions. A round may carry the player's planned move, as the player's walk leaves
// it for the companions to answer: the player has then decided first in that round.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/act/order.h"
#include "tools/battlesim/decision_support.h"

namespace tovel::battle {
class system_t;
}

namespace battlesim {

// {"mode": 0 to 2 (default 0), "move_plan": {"cell": [x, y], "facing": 0 to 7} (optional)}.
void round_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                    tovel::battle::system_t& battle, tovel::battle::act::order_list_t& orders, std::ostream& out);

} // namespace battlesim
