// The run of a scenario: the battle built as the probe builds it, then the scenario's decisions
// in order, each written to the turn log with the orders it made.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/act/order.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/scenario.h"

namespace tovel::battle {
class system_t;
}

namespace battlesim {

// Prints the probe, then per decision the decision, the order serial before and after and every
// order (sub-orders indented under it), then the state digest and the invariants. Returns the
// name of the first broken invariant, or empty. A bad decision throws scenario_error. A heap noise
// seed other than 0 stirs the heap before every decision (npc_decisions.h); the log stays the same.
// turns > 0 (or a scenario's "turns") runs that many real turns of the scenario's "script"
// instead of its decisions (turns.h).
// With a presenter every decision's order list also plays on it (present.h).
// prepare (when set) runs on the built battle and its units by label before the decisions or turns.
class presenter_t;
using prepare_t = std::function<void(tovel::battle::system_t& battle, std::map<std::string, unit_ptr>& units)>;
std::string run(const scenario_t& scenario, const std::string& json_text, std::ostream& out,
                uint32_t heap_noise_seed = 0, int32_t turns = 0, presenter_t* presenter = nullptr,
                const prepare_t& prepare = {});

// The "apply" decision: the skill's effect records, built through the factory, run by the user on
// the named targets through the effect protocol; the action's order is appended to orders. A bad
// body throws scenario_error.
void apply_skill(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                 tovel::battle::act::order_list_t& orders, std::ostream& out);

} // namespace battlesim
