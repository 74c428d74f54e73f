// What the battle's data interface shares between its bag half (battle_io_items.cpp) and its
// floor half (battle_io_floor.cpp): small tests of an entry and of the player. Private to those two
// files.
#pragma once

#include <cstdint>

#include "battle_view/system/battle_io.h"

namespace tovel::battle::io_local {

// The skill record of exactly this id (the table's lookup may answer with another record).
const info::skillinf_t* exact_skill(std::int32_t id);

// An entry the player may use: no record yet, or a kind from 6 to 10.
bool usable_kind(const data::item_t& e);

// A throw is refused while a kind-25 passive holds the player back.
bool may_throw(const unit::player_unit_t& player);

// The menu's frame record, taken by value: the battle consumes its click.
inputter::state_t frame_of(const camp::io_t::state_t& state);

// The entry at the bag index when it is in range, not locked and has a record.
const data::item_t* movable_entry(std::int32_t index);

// A tool (use codes 3 and 4) names the bag entry it works on: the target index, else the one
// before; other items name none.
void name_tool_target(logic::action_context_t& context, const data::item_t& used, std::int32_t first,
                      std::int32_t second);

} // namespace tovel::battle::io_local
