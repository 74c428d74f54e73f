// What the screen-space decorations of actors (icons, footers) share to place themselves: the fit
// of the logical 1280 x 720 screen in the back buffer, pixel rounding and the draw-order counter.
// Game thread only.
#pragma once

#include <cstdint>

namespace tovel::Interface {

// The scale of the logical screen in the back buffer and the letter-box origin.
struct screen_fit_t {
    double scale;
    double left, top;
};
screen_fit_t screen_fit();

// Round half to even, as a 32-bit int.
std::int32_t round_even(float v);

// Tells the draw containers that a sort key changed.
void bump_draw_order();

} // namespace tovel::Interface
