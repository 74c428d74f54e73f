// The frame-backdrop switch: once the camp or a battle view exists, new frame boxes and widget
// menus lay their window frames over the blurred backdrop. Program-wide, set by the camp's
// facility and the battle view's set-up, never cleared while the game runs. Game thread only.
#pragma once

namespace tovel::widget {

void set_frame_backdrop_switch();
bool frame_backdrop_switch();
// Back to off (tests).
void reset_frame_backdrop_switch();

} // namespace tovel::widget
