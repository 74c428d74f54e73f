// The script functions of floors, weather, the player's placement and units added by script:
// _BTL_SetPlayer, _BTL_NextFloor,
// _BTL_LoadStratum, _BTL_LoadRawStratum, BTL_IsRainFloor, BTL_IsSnowFloor, BTL_IsAccelHungry,
// _BTL_GetFloorName, _BTL_GetFloorNameEx, _BTL_GetTerrain and _BTL_AddAnyUnit. Each checks its arguments (a wrong
// one raises the binding package's argument error) and answers false, 0 or the plain value when
// no battle runs.
#pragma once

struct lua_State;

namespace tovel::battle {

void open_floor_bindings(lua_State* state);

} // namespace tovel::battle
