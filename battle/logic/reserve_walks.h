// Reserved effects firing: the walks over the battle record's reserve records. A kind-2 record
// takes the floor objects of its data id off the floor; a kind-3 record brings the unit it set
// aside back; a kind-1 record (or an empty slot) is dropped without effect. The turn counts the
// records down; the fall of commanders and the pipeline fire them at once.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <set>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::data {
template <int N>
class reserve_t;
}

namespace tovel::battle::logic {

// The unit a reserve record belongs to.
int32_t reserve_owner(const data::reserve_t<0>& record);

// Inside an action: fire the records of the units in the set, or every record, into the order.
void fire_reserves_of_serials(const std::set<int32_t>& serials, act::action_t& order);
void fire_all_reserves(act::action_t& order);
// Outside an action: fire every record, or the records of one unit, as stand-alone orders.
void fire_all_reserves_to_orders(system_t& battle, act::order_list_t& orders);
void fire_reserves_of_unit(const unit::unit_t& unit, act::order_list_t& orders, system_t& battle);
// The turn's countdown: each record loses 2 (1 while its unit's kind-28 passives answer);
// a record at 0 or less fires and is dropped.
void count_down_reserved_entries(system_t& battle, act::order_list_t& orders);

} // namespace tovel::battle::logic
