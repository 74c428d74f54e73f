// The simulator's decisions of computer-controlled units: "npc_step" (a unit steps toward a cell,
// roams to an exit of its room, or approaches another unit) and "npc_skill" (a unit runs its skill action now). Each
// prints what it decided; the orders it made go to the list like every decision's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/act/order.h"
#include "tools/battlesim/decision_support.h"

namespace battlesim {

void npc_step_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                       tovel::battle::act::order_list_t& orders, std::ostream& out);

void npc_skill_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                        tovel::battle::act::order_list_t& orders, std::ostream& out);

// Blocks of varied sizes allocated, and some of them freed, before a decision: later objects land
// at other addresses, which no result may depend on. The blocks live as long as the noise.
class heap_noise_t {
public:
    explicit heap_noise_t(uint32_t seed) : state_(seed ? seed : 1) {}
    void stir();

private:
    uint32_t next();
    uint32_t state_;
    std::vector<std::unique_ptr<char[]>> kept_;
};

} // namespace battlesim
