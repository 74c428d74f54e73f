// What drivers of the game from outside (the window tests, play scripts) read of the list menus.
#pragma once

#include <cstdint>

// How many times a list menu that had not taken the keys before became the active menu taking
// them: a newly opened choice counts, a menu given the keys back does not.
std::uint32_t ListMenusGivenKeys();
