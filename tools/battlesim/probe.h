// The probe of a scenario: the battle's state built from it and printed, and its invariants.
#pragma once

#include <ostream>
#include <string>

#include "tools/battlesim/scenario.h"

namespace battlesim {

// Prints the state; returns the name of the first broken invariant, or empty when all hold.
std::string probe(const scenario_t& scenario, std::ostream& out);

} // namespace battlesim
