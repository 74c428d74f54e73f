// The companion decider: what one companion does in one decision pass. It follows the player
// (the leader), answers the player's planned move once, keeps its spacing to the party, uses its
// skills through the shared skill action and otherwise steps after the player's trail. Game
// thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

// 0 nothing, -1 stepped, positive the result of the action carried out.
int32_t decide_valet(act::order_list_t& orders, std::shared_ptr<act::action_t>& context, unit::valet_unit_t& unit,
                     int32_t mode, unit::player_unit_t& player, int32_t pass, bool may_evaluate, bool may_move,
                     bool first_decider);

} // namespace tovel::battle::logic
