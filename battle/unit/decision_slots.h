// The decision slots of companions and enemies: whether an opponent is close to the unit (1),
// whether it has fallen behind the battle's decision count (2), or neither (0), and what the
// two answers do: a close unit's concealed actions become visible and its concealment shows; a
// lagging unit is revealed again. The rules' controller hooks route the units' decide and
// concealment questions here (battle/logic/controllers.cpp). Game thread only.
#pragma once

#include <cstdint>

#include "battle/act/order.h"

namespace tovel::battle::act {
struct action_t;
}

namespace tovel::battle {
class system_t;
}

namespace tovel::battle::unit {

class npc_unit_t;
class valet_unit_t;

// 0, 1 or 2 for an enemy or a companion; 0 for any other npc unit and without a pending turn.
int32_t decide_slot(npc_unit_t& unit, bool forced);
// The battle's waiting set: a unit that asked while the battle was busy waits (add) until it has
// looked for an opponent (remove). Keyed by serial, so the queued decisions run in serial order.
void queue_decision(system_t& battle, const npc_unit_t& unit, bool add);
// Empties the waiting set and lets every waiting unit still in the battle decide again (argument
// 0, no context); returns the orders the answers made. The main object runs it while the battle
// waits for the player's command.
act::order_list_t run_queued_decisions(system_t& battle);
// A companion's concealment: its strongest kind-91 passive while it has a pending turn and the
// player has no kind-29 passive; 0 otherwise.
double valet_concealment_value(valet_unit_t& unit);

// Answer 1: marks the controller concealed, shows the hidden actions of the list, and queues a
// hide order when the concealment value changed.
void conceal_npc(npc_unit_t& unit, act::order_list_t& orders);
// Answer 2: with a concealment handle, queues the show (or hands the handle to owned for
// release) and lets the handle go.
void reveal_npc(npc_unit_t& unit, act::order_list_t& orders, bool show, act::order_list_t* owned);
// The same inside an action: the hide and the show go into the action's sub-orders (the show
// holding the handle until it has played).
void conceal_npc_so(npc_unit_t& unit, act::action_t& action);
void reveal_npc_so(npc_unit_t& unit, act::action_t& action, bool show);

} // namespace tovel::battle::unit
