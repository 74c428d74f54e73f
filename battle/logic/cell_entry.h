// Cell entry: what follows whenever a unit stands on a new cell (it walked, was pushed, warped or
// put down): its presence in special areas is re-evaluated (an aura order when it changes), the
// controller remembers the cells passed, enemies remember the exits of the room the player left,
// the player's scope (the lit room, or the lit circle of a corridor) is refreshed and the
// sightings it changes are presented, watching NPCs react to the player's step, and an NPC that
// enters a room remembers the exit it came by.
//
// Every step comes in two forms: inside an action its presentation becomes sub-orders of the
// action's order; between actions it becomes stand-alone orders of a list. The rules are the
// same; only the sinks that build the presentation differ.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

class log_t;
struct scoped_t;

// A unit that moved and the cell index it stood on before (-1 none).
struct moved_unit_t {
    std::shared_ptr<unit::unit_t> unit;
    int32_t old_cell = -1;
};

// Where the presentation of a cell entry goes.
struct cell_entry_sinks_t {
    // The unit's presence in special areas changed (true: inside).
    std::function<void(bool inside)> presence;
    // The sightings a check collected.
    std::function<void(scoped_t& collector)> scope;
    // A corridor scope began for the player: its radius and token.
    std::function<void(int32_t radius, const std::shared_ptr<int32_t>& token, bool immediate)> unit_scope;
};

// The cell index of a unit's top-left cell, -1 off the grid or without a floor.
int32_t unit_cell_index(const unit::unit_t& unit);

// {inside, changed}: without a kind-79 passive always outside; with it inside when the battle's
// area flag is set or an object of btUnit id 1014 lies in the unit's area.
struct area_presence_t {
    bool inside = false;
    bool changed = false;
};
area_presence_t test_area_presence(unit::unit_t& unit, const log_t& controller, bool has_aura);
// Stores a changed presence and tells the sink; false when the unit is not tracked (no kind-79
// passive and not inside).
bool update_area_presence(unit::unit_t& unit, log_t& controller, const std::function<void(bool)>& presence);
// A change_aura_t order of kind 2 with the unit's kind-119 values.
void push_area_aura_order(act::order_list_t& orders, const unit::unit_t& unit, bool inside, bool immediate);

// The common steps: area presence, the floor map (a limited range reveals the room entered;
// the cell is marked explored), the recent cells (against the given counter) and the exit
// memories.
void cell_entry_step(unit::unit_t& unit, int32_t new_cell, int32_t old_cell, int32_t counter,
                     int32_t range, bool limited, const std::function<void(bool)>& presence);
// The player's room check: the corridor scope token, the sightings of the room or around the
// player.
void room_entry_check(unit::player_unit_t& player, int32_t cell, int32_t range, bool limited, bool immediate,
                      bool announce, const cell_entry_sinks_t& sinks);

// The player's room check where it stands now (its reach from its range limit), after the moves
// of a turn: as orders of the list, or as sub-orders of the latest action.
void run_room_entry_check(act::order_list_t& orders, unit::player_unit_t& player, bool immediate, bool announce);
void run_room_entry_check_b(act::action_t& order, unit::player_unit_t& player, bool immediate, bool announce);
// The same as orders of the list that name the given units (unit 0 on every order): the turn's
// last look at the player's room, after the units that came onto the floor.
void run_room_entry_check_for(act::order_list_t& orders, unit::player_unit_t& player,
                              const std::vector<uint32_t>& subjects, bool immediate, bool announce);

// Between actions: orders of the list.
void player_step_onto_cell(act::order_list_t& orders, unit::player_unit_t& player, int32_t new_cell, int32_t old_cell,
                           bool immediate, bool full);
void npc_step_onto_cell(act::order_list_t& orders, unit::npc_unit_t& npc, int32_t old_cell, bool visibility);
// After the battle placed the player: its step onto its own cell, as orders of the list.
void refresh_player_cell(act::order_list_t& orders, unit::player_unit_t& player);
// The cells the player sees, again where it stands (its reach may have changed with its
// equipment): what comes into or goes out of sight and the markers, as orders of the list that
// show at once; nothing when nothing changed.
void refresh_player_sight(act::order_list_t& orders, unit::player_unit_t& player);

// Inside an action: sub-orders of its order.
void player_step_onto_cell_in_action(act::action_t& order, unit::player_unit_t& player, int32_t new_cell,
                                     int32_t old_cell);
void npc_step_onto_cell_in_action(act::action_t& order, unit::npc_unit_t& npc, int32_t new_cell, int32_t old_cell);

// Runs the cell entry of every moved unit: each NPC in the list's order, then the first player
// unit (a later player entry is passed over); the first form appends sub-orders to the action's
// order, the second uses the list forms. 1: the player stepped (its room was looked at with its
// step). When only NPCs stepped, check_room looks at the player's room at once (0); without it
// the walk answers -1 and the caller looks at it. 0 also when nothing stepped or there is no
// player.
int32_t step_units_onto_cells_b(act::action_t& order, const std::vector<moved_unit_t>& units, bool check_room);
int32_t step_units_onto_cells(act::order_list_t& orders, const std::vector<moved_unit_t>& units, bool check_room);

// The move of a unit one step toward direction (0-7; any other value moves nothing). The unit
// turns that way; when the step is open (the player passes companions that are not linked to
// it) it takes the step through step_unit, whose move order runs its actor to the new cell, and
// then its cell entry, as orders of the list. True when it took the step, also when confusion
// kept it where it stood.
bool move_unit(const std::shared_ptr<unit::unit_t>& unit, act::order_list_t& orders, int32_t direction);

} // namespace tovel::battle::logic
