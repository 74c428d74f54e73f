// Order makers that read battle units: the level-change order, the actor sub-order of a summoned
// unit, and the flashes over every unit of the battle. They copy what they need from the unit
// (its serial as the view's unit id, its area, direction and side bytes) when the order is made;
// the orders keep no plain pointer to a unit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order_makers.h"
#include "battle/logic/unit_walks.h"

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::act {

using battle_units_t = logic::unit_map_t<unit::unit_t>;

// A presentation target's unit part taken from a battle unit now: its serial, record, side
// flags, whether it carries passive 0x24000005, its hidden flag (and whether a hidden unit has
// lost its link), and its rectangle as both the before and the after rectangle.
void snapshot_unit(pre_unit_t& out, const unit::unit_t& unit);
unit_t make_target(const unit::unit_t& unit);

// The level change of a unit: level a, values b (after) and c (maximum), d gained levels, footer
// kind e and sound flag f; the side bytes say whether the player's or a companion's panel shows it.
std::shared_ptr<change_lv_t> make_change_lv_order(const unit::unit_t& unit, const unit::unit_t* second, int32_t a,
                                                  double b, double c, int32_t d, int32_t e, bool f);

// Appends the actor sub-order of a unit made during an action (summons, bombs).
add_actor_t& make_add_actor_so(suborder_list_t& list, const std::shared_ptr<unit::unit_t>& unit, int32_t a, double b,
                               double c, std::vector<int32_t> list_a, std::vector<aura_entry_t> list_b, int32_t d, bool e,
                               std::shared_ptr<void> held);

// A flash over every unit of the battle that still exists, in map order, whatever its HP: as
// sub-orders of an action, or as orders of a list.
void push_flash_all_units(action_t& action, battle_units_t& units, int32_t& depth);
void queue_flash_all_units(order_list_t& orders, battle_units_t& units, int32_t& depth);

} // namespace tovel::battle::act
