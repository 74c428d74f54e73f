// The run of a scenario: the battle built as the probe builds it, then the scenario's decisions
// in order, each written to the turn log with the orders it made.
#pragma once

#include <ostream>
#include <string>

#include "tools/battlesim/scenario.h"

namespace battlesim {

// Prints the probe, then per decision the decision, the order serial before and after and every
// order (sub-orders indented under it), then the state digest and the invariants. Returns the
// name of the first broken invariant, or empty. A bad decision throws scenario_error.
std::string run(const scenario_t& scenario, const std::string& json_text, std::ostream& out);

} // namespace battlesim
