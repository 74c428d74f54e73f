// What drivers of the game from outside (the window tests, play scripts) read of the list menus.
#pragma once

#include <cstdint>

// How many times a list menu that had not taken the keys before became the active menu taking
// them: a newly opened choice counts, a menu given the keys back does not.
std::uint32_t ListMenusGivenKeys();

// The row the active list menu last drew highlighted (-1: none in the last drawing) and the
// highlight's opacity then (0-255; it pulses from 0 whenever the hover state restarts).
struct ListMenuHighlight {
    std::int32_t row = -1;
    std::uint32_t alpha = 0;
};
ListMenuHighlight LastListMenuHighlight();
