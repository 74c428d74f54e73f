// The simulator's decisions for what a battle shows outside the rules this simulator drives:
//   "grow"   {"unit": label}: the enemy's growth at its turn end, as the rules run it (the growth
//            condition put on first): one level up, with the camera looking at it and back.
//   "order"  one presentation order the battle system would get from the rules, made from the
//            decision's values (a stand-in where no decision here reaches the rule making it):
//     {"kind": "drop_in", "unit": label}         the unit's actor enters anew, dropping in at its cell
//     {"kind": "transform", "unit": label, "animation": id, "scale": [a, b], "large": bool,
//      "fast": bool, "value": n, "footer": text} the unit's actor changes shape
//     {"kind": "end_hug", "unit": label}          the unit's actor is let go at its cell and facing
//     {"kind": "pop_item", "item": id, "cell": [x, y], "burn": bool}  an item's icon rises over a cell
// Each prints what it decided; the orders go to the list like every decision's.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/act/order.h"
#include "tools/battlesim/decision_support.h"

namespace battlesim {

void grow_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                   tovel::battle::system_t& battle, tovel::battle::act::order_list_t& orders, std::ostream& out);

void order_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                    tovel::battle::act::order_list_t& orders, std::ostream& out);

} // namespace battlesim
