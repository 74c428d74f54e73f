// The script functions that fill a floor and frame its boss: BTL_AddInitialStop,
// _BTL_AddInitialTrap, BTL_AddInitialItem, _BTL_AddInitialEnemy, _BTL_AddInitialRescueEnemy,
// _BTL_AddRewardItem, the four reward cancellers, _BTL_LookPlayer, _BTL_LookBoss,
// BTL_AddedSummons, BTL_OnInitializedFloor, _BTL_PopupKotodama, _BTL_PopupYoukon and
// BTL_GetDeadTime. Each checks its arguments (a wrong one raises the binding package's argument
// error) and answers false, 0 or nothing when no battle runs.
//
// The script's own answers (BTL_GetOpenedKotodama, BTL_GetStageRank) are asked back from inside
// these calls, protected: an error or a missing function gives no answer and is logged once per
// cause.
#pragma once

#include <cstdint>
#include <optional>

struct lua_State;

namespace tovel::battle {

void open_fill_bindings(lua_State* state);

// Calls the global script function with one integer; its first result when it is a number.
std::optional<int32_t> ask_script_integer(lua_State* state, const char* function, int32_t argument);

} // namespace tovel::battle
