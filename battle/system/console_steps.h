// The debug console's steps for the player and each companion of the battle: the condition
// sweep of "refresh" (expired conditions dropped and presented), the level raise of "full", the
// HP refill of the Restore and the 1 HP of "barely". The console runs a step for the player
// (the sweep only) and then for every unit of the battle's companion map, through the battle's
// walk of that map; a unit that is no companion is left alone by the companion steps.
// Game thread only.
#pragma once

#include "battle/act/order.h"
#include "battle/system/system.h"

namespace tovel::battle {

class console_view_t;

// Drops the unit's conditions that are gone or flagged expired; when any went, appends their
// presentation and the unit's condition display to the orders. True when something was dropped.
bool condition_sweep(act::order_list_t& orders, unit::unit_t& unit);
// A companion's level record goes to level 99 within the companion level cap; a change shows
// the companion's level (a new best level also drops its cached values).
void full_step(console_view_t& view, unit::unit_t& unit);
// A companion's HP to the largest finite double; its panel and footer show the HP read back.
void cure_step(console_view_t& view, unit::unit_t& unit);
// A companion's HP to 1.0; its footer and panel show it.
void barely_step(console_view_t& view, unit::unit_t& unit);

// Runs a step on every companion of the battle's companion map (the walk protocol of the
// battle's unit maps).
template <typename Step>
void for_each_companion(system_t& battle, Step step)
{
    logic::for_each_unit_apply(battle.ordered_units, battle.walk_depth, [&](unit::unit_t& unit) { step(unit); });
}

} // namespace tovel::battle
