// The battle system's script extension: the Lua functions the battle system registers in every
// script state (the companion list, build-up costs and youriki rank checks, "BTL_AddValet", the
// special stops of a floor, the placeholders of the camp's reminiscence screens and the empty
// functions the scenario still calls), and "_BTL_CarryEnemy", which hands the scripts' selected
// item to an enemy of the running battle. The camp registers "_DAT_Camp" itself.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct lua_State;

namespace tovel::battle {

class system_t;

void register_btl_lua_ext(lua_State* state);

// Places special stops before the battle starts: density percent of the candidate cells (at most
// twice as many attempts), the rows drawn in turn from a pool holding each id trunc(weight)
// times (weights below 1 never place). The number placed.
int32_t add_special_stops(system_t& battle, double density, const std::map<int32_t, double>& weights);
// The special stops' candidate order: the cells any unit of the battle covers go to the front by a
// two-ended partition (the first uncovered cell from the front trades places with the last
// covered one from the back, until the two meet), so that the cell choice, which takes cells from
// the back first, keeps off the units. The list keeps its length.
void move_covered_cells_first(const system_t& battle, std::vector<int32_t>& candidates);

// The selected item (a copy) goes to the living enemy with the unit id, which carries it; the
// selection is then cleared. False, changing nothing, without such an enemy or a selection.
bool carry_selected_item(system_t& battle, int32_t unit_id);

} // namespace tovel::battle
