// The simulator's "remember" decision: a menu's choice of an item just before an action. The
// item's name is remembered for a unit (by its serial) and what it will use, the way the camp's
// item menus do; the message effect of the matching action puts the name into its text. The
// names live on the scenario's clock, which stands still through a run: "age" remembers a name
// that many seconds ago.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/battlesim/decision_support.h"

namespace battlesim {

// Holds the names' clock at the scenario's clock while it lives; the list starts empty.
class remembered_clock_t {
public:
    explicit remembered_clock_t(double now);
    ~remembered_clock_t();
    remembered_clock_t(const remembered_clock_t&) = delete;
    remembered_clock_t& operator=(const remembered_clock_t&) = delete;
};

void remember_decision(const nlohmann::json& d, const std::string& where, const std::map<std::string, unit_ptr>& units,
                       double now, std::ostream& out);

// The names waiting for their action, oldest first; nothing when there are none.
void print_remembered_names(const std::map<std::string, unit_ptr>& units, double now, std::ostream& out);

} // namespace battlesim
