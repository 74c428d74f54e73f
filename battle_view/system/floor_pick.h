// The floor cell under the mouse pointer: the pointer's ground point turned into grid coordinates,
// the picked cell, and the offset, angle and direction from the player to it. The ground point
// comes from the 3D layer; tests and the simulator give their own.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>

#include "battle/floor/grid_types.h"

namespace tovel::battle {

struct cursor_pick_t {
    static constexpr float none = std::numeric_limits<float>::quiet_NaN();
    float pointer_x = none, pointer_y = none;
    float ground_x = none, ground_y = none, ground_z = none;
    float grid_x = none, grid_y = none;
    int32_t cell_x = INT_MIN, cell_y = INT_MIN;
    float player_x = 0.0f, player_y = 0.0f;
    float offset_x = 0.0f, offset_y = 0.0f;
    int32_t offset_cell_x = 0, offset_cell_y = 0;
    // Radians, 0 toward the top of the floor, clockwise; NaN when there is none.
    float angle = none;
    int32_t direction = -1;
    bool captured = false;
    bool inside = false;

    // The picked cell lies on a floor of that size.
    bool on_floor(int32_t width, int32_t height) const;
};

// Where a screen point's ground point comes from: out gets x, y, z; false when there is none.
using ground_provider_t = std::function<bool(float x, float y, float out[3])>;
// Replaces the 3D layer as the source of ground points; an empty provider puts the layer back.
void set_ground_provider(ground_provider_t provider);

// The logical screen the pointer moves on.
constexpr float logical_screen_width = 1280.0f;
constexpr float logical_screen_height = 720.0f;

// Refreshes the pick for the pointer at (x, y) (logical screen) on a floor of the size, with the
// player's rectangle (null without a player: the floor's default point, direction -1). The 3D
// layer is asked at the back-buffer pixel where the game area shows the point.
void pick_floor(cursor_pick_t& pick, float x, float y, bool captured, int32_t width, int32_t height,
                const stratum::grid_rect_t* player);

} // namespace tovel::battle
