/*
 * Turns a pointer position into the cursor record: ground point, grid position, cell, and the
 * offset and direction from the player. pick_floor fills these in order, as each stage is computed
 * from the one before. The ground comes from a replaceable provider shared by all picks, or from
 * the 3D layer when none is set. A NaN coordinate becomes the cell INT_MIN, which stands for no
 * cell in the later steps.
 */
#include "battle_view/system/floor_pick.h"

#include <cmath>
#include <utility>

#include "battle/logic/direction.h"
#include "engine/host/host.h"
#include "graphics/ground_pick.h"

namespace tovel::battle {

namespace {

ground_provider_t& provider()
{
    static ground_provider_t p;
    return p;
}

int32_t rounded(float v)
{
    // NaN is caught first because lrint gives no defined result for it. Cells are centred on whole
    // numbers: 2.4 gives 2 and 2.6 gives 3.
    return std::isnan(v) ? INT_MIN : int32_t(std::lrint(v));
}

// The 3D layer unprojects in back-buffer pixels: the logical point is first put where the game
// area shows it. An empty game area leaves the point as it is.
bool layer_ground_point(float x, float y, float out[3])
{
    const auto& a = host::record.game_area;
    const float width = static_cast<float>(a.right - a.left), height = static_cast<float>(a.bottom - a.top);
    if (width > 0.0f && height > 0.0f) {
        // With a game area from 100 to 1380, a pointer at half the logical width lands at 100 +
        // 640 = 740.
        x = static_cast<float>(a.left) + x * width / logical_screen_width;
        y = static_cast<float>(a.top) + y * height / logical_screen_height;
    }
    return graphics::ground_point_under(x, y, out);
}

} // namespace

bool cursor_pick_t::on_floor(int32_t width, int32_t height) const
{
    // INT_MIN fails the first tests, so a pick without a cell is off the floor.
    return cell_x >= 0 && cell_y >= 0 && cell_x < width && cell_y < height;
}

void set_ground_provider(ground_provider_t p)
{
    provider() = std::move(p);
}

void pick_floor(cursor_pick_t& pick, float x, float y, bool captured, int32_t width, int32_t height,
                const stratum::grid_rect_t* player)
{
    pick.captured = captured;
    pick.inside = captured || (x >= 0.0f && x < logical_screen_width && y >= 0.0f && y < logical_screen_height);
    pick.pointer_x = x;
    pick.pointer_y = y;
    float ground[3] = {cursor_pick_t::none, cursor_pick_t::none, cursor_pick_t::none};
    const bool found = provider() ? provider()(x, y, ground) : layer_ground_point(x, y, ground);
    // A failed lookup may have written part of the point, so all three are reset.
    if (!found)
        ground[0] = ground[1] = ground[2] = cursor_pick_t::none;
    pick.ground_x = ground[0];
    pick.ground_y = ground[1];
    pick.ground_z = ground[2];
    pick.grid_x = stratum::world_axis_to_grid(ground[0], width, false);
    pick.grid_y = stratum::world_axis_to_grid(ground[2], height, true);
    pick.cell_x = rounded(pick.grid_x);
    pick.cell_y = rounded(pick.grid_y);
    // A cell needs both axes; one missing voids the other.
    if (pick.cell_x == INT_MIN || pick.cell_y == INT_MIN)
        pick.cell_x = pick.cell_y = INT_MIN;
    if (!player) {
        pick.player_x = pick.player_y = 0.0f;
        pick.offset_x = pick.offset_y = 0.0f;
        pick.offset_cell_x = pick.offset_cell_y = 0;
        pick.angle = cursor_pick_t::none;
        pick.direction = -1;
        return;
    }
    const stratum::grid_float_t centre = stratum::grid_cell_centre(*player);
    pick.player_x = centre.x;
    pick.player_y = centre.y;
    pick.offset_x = pick.grid_x - centre.x;
    pick.offset_y = pick.grid_y - centre.y;
    if (pick.cell_x == INT_MIN) {
        pick.offset_cell_x = pick.offset_cell_y = 0;
        pick.angle = cursor_pick_t::none;
        pick.direction = -1;
        return;
    }
    pick.offset_cell_x = pick.cell_x - rounded(centre.x);
    pick.offset_cell_y = pick.cell_y - rounded(centre.y);
    // From centre (5, 5), a cursor at (7.3, 5.4) is in cell (7, 5), so the angle is taken from (2,
    // 0). In the player's own cell that offset would be (0, 0) and have no direction, so the
    // fractional offset is used.
    const bool own_cell = pick.offset_cell_x == 0 && pick.offset_cell_y == 0;
    pick.angle = own_cell ? logic::vector_angle(pick.offset_x, pick.offset_y)
                          : logic::vector_angle(float(pick.offset_cell_x), float(pick.offset_cell_y));
    pick.direction = std::isnan(pick.angle) ? -1 : logic::angle_to_dir8(pick.angle);
}

} // namespace tovel::battle
