// The end of a unit's turn: its conditions count down (accelerated by kind-56 passives, slowed
// while it carries 0x24000009, held while a companion for conditions marked to stand still) and
// those that ran out are removed; its alternate-turn phase flips. The player's turn end also moves
// the battle's turn counters, the traps' lifetimes and the timed floor-wide effects on.
// finish_unit_turn gives back the standing conditions first, then runs the advance and presents
// what changed; conditions the player lost that companions share run out for them too.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"
#include "data/passives.h"

namespace tovel::battle::unit {
struct advance_conditions_result_t;
struct advance_conditions_result_ex;
} // namespace tovel::battle::unit

namespace tovel::battle::logic {

// Lifetime of a trap that never expires.
constexpr int32_t trap_lifetime_unlimited = 0x7fffffff;

struct duration_step_t {
    bool changed = false;
    std::vector<int32_t> before; // the sorted ids before the first removal (empty: none removed)
};
// One turn end of a passive list's durations. A condition without a record loses 1; one whose
// display word has bit 5 never runs out; bit 18 stands still while held; otherwise the rate is 1
// plus count x value of each accelerator naming it, halved while slowed (not for 0x24000004).
// An entry below -0.1 is removed; its id goes to the collector when it has bit 18.
duration_step_t advance_condition_durations(data::condition_map_t& list, const data::passive_counts_t& accelerators,
                                            bool slowed, bool hold, std::vector<int32_t>* collector);

// The common turn-end advance of a unit into the result.
void advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result);
// The player's further steps: turn counters, traps, timed floor effects.
void advance_player_turn(unit::player_unit_t& player, unit::advance_conditions_result_ex& result);

// The unit actor's condition icons and auras as one order (the viewer's targets when given).
void refresh_actor_conditions(act::order_list_t& orders, unit::unit_t& unit, const unit::unit_t* viewer);
// The turn-end step of a unit: standing conditions, the advance (unless skipped), its
// presentation, the traps and floor effects of the player's turn end, shared expiries.
void finish_unit_turn(unit::unit_t& unit, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer,
                      bool skip_advance);

} // namespace tovel::battle::logic
