// What the steps of a sequence that does not end still wait on, for its log: a teller the view sets
// (the time a wait has left, the unit a command moves), and a step's readable type. Main thread only.
#pragma once

#include <string>

namespace tovel::driver {

class node_t;

// Says in a few words what a step waits on, or nothing. describe_waiting (driver.h) adds it to
// the step's line; without a teller a line names only the step's type and state.
using step_teller_t = std::string (*)(const node_t& node);
void set_step_teller(step_teller_t teller);

// A step's type, readable.
std::string type_name(const node_t& node);
// A step's line in describe_waiting: its type, whether it started and finished, its follow-ups and
// what the teller says it waits on.
std::string describe_step(const node_t& node);

} // namespace tovel::driver
