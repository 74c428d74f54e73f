// Floor darkness upkeep: a floor stays dark only while units with a kind-131 passive remain on
// the side that darkened it. Whenever a unit leaves the battle or changes sides the rules check
// the darkness again and, when it changed, queue an order that shows the overlay at its new
// level. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/act/order.h"

namespace tovel::battle {
class system_t;
}

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::act {
struct action_t;
}

namespace tovel::battle::logic {

struct darkness_check_t {
    bool changed = false;
    float level = 0.0f;
};

// Lowers the level of a side without darkening units to 0, and ends the darkness when neither
// side has one; reports the level to show (the larger of the two).
darkness_check_t check_darkness(system_t& battle);
// When the check reports a change: a show_dark_t order (as an order of the list, or a
// show_dark_so sub-order of the action) with the level.
void push_show_dark_order(system_t& battle, act::order_list_t& orders, const unit::unit_t* viewer, bool option);
void push_show_dark_so(system_t& battle, act::action_t& order, const unit::unit_t* viewer, bool option);

} // namespace tovel::battle::logic
