// Every order and sub-order class the battle's rules may put in an order list, in one list: the
// presentation must have a body for each, and the checks that every class plays walk this list
// rather than a copy of it.
#pragma once

#include <typeindex>
#include <vector>

namespace tovel::battle::act {

struct order_class_t {
    const char* name;
    std::type_index type;
    bool suborder;
};

// The orders (run by execute_orders) and the sub-orders (run inside an action's presentation).
const std::vector<order_class_t>& declared_order_classes();

} // namespace tovel::battle::act
