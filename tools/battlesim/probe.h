// The probe of a scenario: the battle's state built from it and printed, and its invariants.
#pragma once

#include <ostream>
#include <string>

#include "tools/battlesim/scenario.h"

namespace battlesim {

// Prints the state; returns the name of the first broken invariant, or empty when all hold.
// With roundtrip every unit is also saved and restored with its controllers.
std::string probe(const scenario_t& scenario, std::ostream& out, bool roundtrip = false);

} // namespace battlesim
