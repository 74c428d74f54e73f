// The enemy decider: what one enemy does in one decision pass. In order it lets its step
// behaviours observe the player and steps back from an adjacent pursuer; tries its skills; and,
// on the passes that move, perceives, flees, chases, approaches, patrols its room or roams to an
// exit; a restricted enemy uses a skill only as a last resort. Its memory lives in the unit's
// ai_t controller; every random draw of the decider and its step routines comes from rng[0].
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::unit {
class enemy_unit_t;
}

namespace tovel::battle::logic {

// 0 nothing, -1 stepped (or stayed by choice), positive the result of the action carried out.
int32_t decide_enemy(act::order_list_t& orders, std::shared_ptr<act::action_t>& context, unit::enemy_unit_t& unit,
                     int32_t mode, unit::player_unit_t& player, int32_t pass, bool may_evaluate, bool may_move);

} // namespace tovel::battle::logic
