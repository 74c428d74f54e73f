// The battle HUD as text: every live panel of the cockpit (player, MP, TP, floor, DP, valets by
// character, the two caption bands) with its place and its widgets in drawing order: image id,
// position, scale, alpha, and a gauge's value and range or a number's value.
#pragma once

#include <ostream>

namespace tovel::Interface {
class hud_t;
}

namespace battlesim {

void write_hud_snapshot(tovel::Interface::hud_t& hud, std::ostream& out);

} // namespace battlesim
