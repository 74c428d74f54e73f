// The battle simulator's accounting of a decision: what the party and the battle hold in items
// and money before it, and whether its orders account for every change (run.cpp's decisions).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "battle/act/order.h"

namespace tovel::battle {
class system_t;
}

namespace battlesim {

// What the party and the battle hold: items (stack counts of the bag, the floor and the enemies'
// held items) and money (the party's and the enemies' set amounts), summed in 64 bits. An effect
// applied by itself moves both around but makes or loses none, apart from the items its orders
// show burning or swept off the floor.
struct holdings_t {
    int64_t items = 0;
    int64_t money = 0;
};

// Item counts by holder and id (the bag under 0, an enemy under its serial) and the floor's items
// by serial: what an order may report as burnt or swept away.
struct item_places_t {
    std::map<std::pair<uint32_t, int32_t>, int64_t> held;
    std::map<uint32_t, int64_t> floor;
};

// What the party and the battle hold before a decision, to hold its orders to.
struct holdings_before_t {
    holdings_t totals;
    item_places_t places;
};

holdings_t holdings(tovel::battle::system_t& battle);
item_places_t item_places(tovel::battle::system_t& battle);
holdings_before_t holdings_before(tovel::battle::system_t& battle);
// The decision made and lost no item beyond what its orders report gone or placed, and no money:
// empty while that holds, else the invariant it broke.
std::string holdings_invariant(const holdings_before_t& before, tovel::battle::system_t& battle,
                               const tovel::battle::act::order_list_t& orders);

} // namespace battlesim
