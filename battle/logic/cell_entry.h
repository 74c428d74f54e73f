// Cell entry: what follows whenever a unit stands on a new cell inside an action (it walked, was
// pushed or warped): the floor map reveals the room and marks the cell, the controller remembers
// the cells passed, enemies remember the exits of the room the player left, the player's scope
// (the lit room, or the lit circle of a corridor) is refreshed and the sightings it changes
// become sub-orders of the action, and an NPC that enters a room remembers the exit it came by.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/order.h"

namespace tovel::battle::act {
struct action_t;
}
namespace tovel::battle::unit {
class unit_t;
class npc_unit_t;
class player_unit_t;
} // namespace tovel::battle::unit

namespace tovel::battle::logic {

struct scoped_t;

// A unit that moved during an action and the cell index it stood on before (-1 none).
struct moved_unit_t {
    std::shared_ptr<unit::unit_t> unit;
    int32_t old_cell = -1;
};

// The cell index of a unit's top-left cell, -1 off the grid or without a floor.
int32_t unit_cell_index(const unit::unit_t& unit);

// The common steps: room reveal, explored mark, the recent cells (against the given counter) and
// the exit memories.
void cell_entry_step(unit::unit_t& unit, int32_t new_cell, int32_t old_cell, int32_t range, bool limited,
                     int32_t counter);

// The player's step inside an action: cell entry and the room check, as sub-orders.
void player_step_onto_cell_in_action(act::action_t& order, unit::player_unit_t& player, int32_t new_cell,
                                     int32_t old_cell);
// An NPC's cell entry inside an action: its sighting by the player, its cell memories and its
// exit memory, as sub-orders.
void npc_step_onto_cell_in_action(act::action_t& order, unit::npc_unit_t& npc, int32_t new_cell, int32_t old_cell);

// Runs the cell entry of every moved unit; the first form appends sub-orders to the action's
// order, the second makes an order of its own for the sub-orders and appends it to the list
// when it holds any.
void step_units_onto_cells_b(act::action_t& order, const std::vector<moved_unit_t>& units);
void step_units_onto_cells(act::order_list_t& orders, const std::vector<moved_unit_t>& units);

} // namespace tovel::battle::logic
