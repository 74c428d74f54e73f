// New floor items of a battle: the item-property generators of the battle as the item rolls'
// word sources, a new item entry made for a record and a floor row, and the compiled-in bonus
// item ids (bonus A eight, bonus B two) with their persistent rolls.
#pragma once

#include <cstdint>

#include "data/game_state.h"
#include "data/item_rolls.h"

namespace tovel::info {
struct floorinf_t;
struct unitinf_t;
} // namespace tovel::info

namespace tovel::battle {

class system_t;

extern const int32_t bonus_a_ids[8];
extern const int32_t bonus_b_ids[2];
// A bonus roll: the chance with streak correction drawn from a persistent drop seed (bonus A the
// first, bonus B the second), whose generator state and streak it advances; the caller takes the
// seed through the part's edit, so the change is saved.
bool roll_damped_chance(data::drop_seed_t& state, double chance);

data::item_generators_t battle_item_generators(system_t& battle);
data::item_t new_floor_item(system_t& battle, const info::unitinf_t& record, const info::floorinf_t* floor);

} // namespace tovel::battle
