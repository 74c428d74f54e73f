// The one entry through which the turn flow lets a computer-controlled unit decide and act in a
// decision pass: it stamps a fresh order serial, runs the enemy decider or the companion decider
// and, after an enemy's decision, lets the one-turn triggers of its step behaviours expire.
//
// Results: 0 nothing was decided; -1 the unit stepped (or stayed by choice); positive an action
// was carried out. The turn flow marks the controller acted on a positive result and stepped on
// -1. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

// mode: 0, 1 or 2 (2 makes step tests strict); pass: 1 (no movement), 2 or 3; first_decider:
// no unit has decided yet in this pass (companions only).
int32_t decide(act::order_list_t& orders, std::shared_ptr<act::action_t>& context, unit::unit_t& unit, int32_t mode,
               unit::player_unit_t& player, int32_t pass, bool may_evaluate, bool may_move, bool first_decider);

} // namespace tovel::battle::logic
