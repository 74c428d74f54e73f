// Scenario patches of the loaded game tables: bytes of one record of btUnit, btFloorMarovel,
// btDifficulty, btPassive (the first record of its id), btSkill, btMaster or a drop table, changed in memory before the battle is made, so that a scenario
// can set up a case (a unique trap, a race slot's weight, a bonus chance) over the demo data.
// The scenario's battle texts are set there too.
// The id bytes of a record are never changed: the tables stay sorted.
#pragma once

#include "tools/battlesim/scenario.h"

namespace battlesim {

// Throws scenario_error naming the patch for an unknown table, a missing record, a value that
// does not fit the record or its type, or an offset inside the id.
void apply_table_patches(const scenario_t& s);

} // namespace battlesim
