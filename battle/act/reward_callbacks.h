// The defeat and reward callbacks: when a unit is defeated, the turn flow's reward engine works
// out what follows (experience and levels, dropped items, condition changes, points, companion
// turns) and reports each result through this set of nine callbacks. Three builders fill it:
// the sub-order form appends sub-orders to one action order (the action pipeline), the order form
// (make_defeat_order_callbacks) appends stand-alone orders to an order list (the turn flow and the effect
// classes), and the short form serves the pipeline's own defeat step. The callbacks capture the
// order or list by reference: the caller keeps it alive while the set is used. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "data/level.h"

namespace tovel::battle {
class system_t;
}

namespace tovel::battle::unit {
class unit_t;
class litem_t;
} // namespace tovel::battle::unit

namespace tovel::battle::act {

struct action_t;

// A dropped item: the unit it came from, the item now lying on the floor and the object that
// holds its landing back (released by the discard that the callback queues).
using item_drop_callback_t =
    std::function<void(unit::unit_t& unit, const std::shared_ptr<unit::litem_t>& item, std::shared_ptr<void> object)>;

struct reward_callbacks_t {
    // Text 20 (182 in the short form for the player) with the unit's name and the count.
    std::function<void(unit::unit_t& a, unit::unit_t& b, int32_t n)> named_count;
    // Text 203 with the race's name.
    std::function<void(int32_t race, unit::unit_t& unit, int32_t n)> race_count;
    // Text 224 with the unit's name.
    std::function<void(unit::unit_t& unit, int32_t n)> unit_count;
    std::function<void(int32_t points)> points;
    std::function<void(int32_t race, int32_t a, int32_t b)> companion_turn;
    std::function<void(unit::unit_t& unit, unit::unit_t& other, const data::level_change_t& change, int32_t value,
                       bool flag)>
        level_result;
    // The dropped item is relocated first (the battle's relocation: it lands 0.1 s after the
    // object is released), then the object is discarded.
    item_drop_callback_t item_drop;
    // The defeated unit, the unit that received conditions, the records given, its ids before and
    // after.
    std::function<void(unit::unit_t& unit, unit::unit_t& other, std::vector<const info::conditioninf_t*> records,
                       std::vector<int32_t> before, std::vector<int32_t> after)>
        conditions;
    std::function<void()> darkness;
};

// Inside an action: sub-orders of the order (the captured unit is the viewer of darkness).
reward_callbacks_t make_reward_suborder_callbacks(action_t& order, unit::unit_t& unit, bool flag);
// Outside an action: orders appended to the list.
reward_callbacks_t make_defeat_order_callbacks(order_list_t& orders, unit::unit_t& unit, system_t* battle);
// The pipeline's defeat step: only the three counts and the level result, no count skipped.
reward_callbacks_t make_defeat_step_callbacks(action_t& order, unit::unit_t& unit);

// The item drop alone. Sub-order form: a discard_object_t<7> of the order holds the object.
// Order form: a discard_t order for the callback's unit, or for `unit` when it is given.
item_drop_callback_t make_item_drop_suborder(action_t& order);
item_drop_callback_t make_item_drop_order(order_list_t& orders, const unit::unit_t* unit);

// The count texts: text t with "<unit>" (or the race's name) and "<num>".
tovel::shared_wstring count_text(uint32_t text_id, const unit::unit_t* unit, int32_t race, int32_t n);

} // namespace tovel::battle::act
