// The probe of a scenario: the battle's state built from it and printed, and its invariants.
#pragma once

#include <ostream>
#include <string>

#include "tools/battlesim/scenario.h"

namespace tovel::stratum {
class implement_t;
}

namespace battlesim {

// Prints the state; returns the name of the first broken invariant, or empty when all hold.
// With roundtrip every unit is also saved and restored with its controllers.
std::string probe(const scenario_t& scenario, std::ostream& out, bool roundtrip = false);

// The generated floor of the last probe (it lives until the next probe); null for a drawn floor.
tovel::stratum::implement_t* probed_floor();

} // namespace battlesim
