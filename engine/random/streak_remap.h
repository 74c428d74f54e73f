// Streak-limited probability remap for random yes/no draws. Before a draw the caller passes the
// probability and the length of the current streak of equal outcomes; the probability is moved
// into one of six overlapping bands, and the result says whether the streak is long enough for
// the caller to force the opposite outcome. The caller owns the streak counter and the draw.
#pragma once

#include <cstdint>

namespace tovel {

// p is expected in [0, 1).
bool streak_remap(double& p, std::uint32_t streak);

} // namespace tovel
