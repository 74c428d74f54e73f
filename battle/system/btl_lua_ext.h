// The battle system's script extension: the Lua functions the battle system registers in every
// script state (the placeholders of the camp's reminiscence screens, "BTL_AddValet" and the empty
// functions the scenario still calls), and "_BTL_CarryEnemy", which hands the scripts' selected
// item to an enemy of the running battle.
#pragma once

#include <cstdint>

struct lua_State;

namespace tovel::battle {

class system_t;

void register_btl_lua_ext(lua_State* state);

// The selected item (a copy) goes to the living enemy with the unit id, which carries it; the
// selection is then cleared. False, changing nothing, without such an enemy or a selection.
bool carry_selected_item(system_t& battle, int32_t unit_id);

} // namespace tovel::battle
