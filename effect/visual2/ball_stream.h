// A stream of rising coloured balls at a point: thirty "ball_02" billboards that climb, swell and
// take on their full colour over 0.7 s, 0.01 s apart. Status clouds, poison effects and the
// spawner raise it. Game thread only.
#pragma once

#include <cstdint>

// Thirty balls of kind `kind` around the position within `size`, the first after `startDelay`.
void SpawnBallStream(const float* position, std::uint32_t colour, float size, int kind, double startDelay);
