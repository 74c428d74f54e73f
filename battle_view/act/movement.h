// The timing rules of the movement orders.
#pragma once

#include <cstdint>

namespace tovel::battle::act {

// The time of one step: a given time (NaN: the default 0.25 s, adjusted to the leader's last
// step and the speed level), divided by sqrt(2) on a diagonal; a leader records its step kind,
// every other unit takes 0.9999 of the time so that it arrives just before the leader.
double step_time(double given, bool diagonal, bool leader, std::int32_t speed_level);
// How long a step on the spot runs: half the "RUN2" motion, at least 0.375 s, at most all of it.
double still_hold(double run2_length);

} // namespace tovel::battle::act
