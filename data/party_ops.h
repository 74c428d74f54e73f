// The scripts' party operations between dungeon runs: resetting the party's levels (to 1, or
// back to what their best experience gives), starting a fresh run (a new seed, no run records),
// setting up a party for a test battle, membership, active valets and shortcuts. Game thread
// only.
#pragma once

#include <cstdint>

#include "data/level.h"

struct lua_State;

namespace tovel::data {

bool reset_status(bool restart);
level_change_t raise_player_exp_from_best();
bool reset_run_data();
void test_status(int32_t level, double hp_ratio, int32_t mp, double gauge, int32_t satiety, int32_t valet_level,
                 double valet_hp_ratio);
bool is_party_member(int32_t id);
// Enters a player character into the party: false for id 0 or an id that is not a player row of
// btUnit; true when it is a member afterwards.
bool add_party_member(int32_t id);
void reset_active_valets();
bool set_shortcut(int32_t slot, int64_t value);

// Script functions of their own: "BTL_AddValet" (id -> id, created) and the empty ones.
int lua_add_valet(lua_State* L);
int lua_no_result(lua_State* L);

// The enemy decider's pair cache is emptied with each new run; the battle rules install it.
void set_pair_cache_reset(void (*reset)());

} // namespace tovel::data
