// The program's randomness put on a fixed start (the game's test start option): every seed made
// afterwards and the program-wide xorshift128 state follow from the start value alone, so a run
// played the same way draws the same numbers. Game thread, at start-up.
#pragma once

#include <cstdint>

// Puts the shared seed source on a fixed start and reseeds xorshift128_state from it.
void FixProgramRandomState(std::uint32_t start);
