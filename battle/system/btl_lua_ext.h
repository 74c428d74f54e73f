// The battle system's script extension: the Lua functions the battle system registers in every
// script state (the placeholders of the camp's reminiscence screens, "BTL_AddValet" and the empty
// functions the scenario still calls).
#pragma once

struct lua_State;

namespace tovel::battle {

void register_btl_lua_ext(lua_State* state);

} // namespace tovel::battle
