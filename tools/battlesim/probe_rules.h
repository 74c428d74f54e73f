// The rules part of a probe: per unit, its relation to and sight of every other unit, its eight
// step tests, the permission of each of its skills and the cells and units its default skill
// resolves to; and the controllers' save and load round trip.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "tools/battlesim/scenario.h"

namespace tovel::battle {
class system_t;
}

namespace battlesim {

// Labels of the battle's units by serial.
using unit_labels_t = std::map<uint32_t, const scenario_unit_t*>;

void print_unit_rules(const scenario_t& s, tovel::battle::system_t& battle, const unit_labels_t& labels,
                      std::ostream& out);

// Saves every unit with its controllers and restores it at clock 0, printing one digest a unit
// under "== before save" and "== after load"; returns false when a unit does not come back the
// same.
bool print_controller_roundtrip(tovel::battle::system_t& battle, const unit_labels_t& labels, std::ostream& out);

} // namespace battlesim
