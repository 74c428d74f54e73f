// What the simulator's decisions share: reading ids, unit labels and optional integers from a
// decision's JSON (a bad value throws scenario_error naming the place) and printing ids.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/battlesim/scenario.h"

namespace tovel::battle {
class system_t;
}
namespace tovel::battle::unit {
class unit_t;
}

namespace battlesim {

using unit_ptr = std::shared_ptr<tovel::battle::unit::unit_t>;

std::string hex(uint32_t v);
// The chance bans a computer unit's controller has drawn, " draws=[ID:1 ...]" (1 banned, 0 free),
// ascending by skill id; empty for a unit without a controller or draws.
std::string passive_draws_text(const tovel::battle::unit::unit_t& unit);
uint32_t id_of(const nlohmann::json& v, const std::string& where);
unit_ptr unit_named(const std::map<std::string, unit_ptr>& units, const nlohmann::json& v, const std::string& where);
// The scenario's units by label: the battle made them first, in scenario order, so the first
// units of the serial map are theirs.
std::map<std::string, unit_ptr> units_by_label(const scenario_t& s, tovel::battle::system_t& battle);
int32_t optional_int(const nlohmann::json& d, const char* key, int32_t fallback, const std::string& where);

} // namespace battlesim
