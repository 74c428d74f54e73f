// Player placement: where the player stands when the script gives no cell.
#include <algorithm>
#include <climits>

#include "battle/floor/floor.h"
#include "battle/logic/range_floor.h"
#include "battle/system/system.h"

namespace tovel::battle {

namespace {

// The rooms' rectangles: the loaded floor's own, else the bounding boxes of the rules' room
// cells (1-based room numbers in room order).
std::vector<stratum::grid_rect_t> room_rects(const floor_view_t& view)
{
    std::vector<stratum::grid_rect_t> rects;
    if (view.floor) {
        for (int32_t r = 0; r < view.floor->room_count(); ++r)
            rects.push_back(view.floor->room_rect(r));
        return rects;
    }
    if (!view.cells)
        return rects;
    const int32_t w = view.cells->width(), h = view.cells->height();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t room = view.cells->cell_at_index(x + y * w).room;
            if (room < 1)
                continue;
            if (rects.size() < size_t(room))
                rects.resize(size_t(room), stratum::grid_rect_t{INT_MAX, INT_MAX, INT_MIN, INT_MIN});
            stratum::grid_rect_t& r = rects[size_t(room - 1)];
            r.x0 = std::min(r.x0, x);
            r.y0 = std::min(r.y0, y);
            r.x1 = std::max(r.x1, x + 1);
            r.y1 = std::max(r.y1, y + 1);
        }
    for (stratum::grid_rect_t& r : rects)
        if (r.x0 == INT_MAX)
            r = {0, 0, 0, 0};
    return rects;
}

} // namespace

stratum::grid_point_t system_t::player_start_cell(stratum::grid_point_t cell)
{
    if (cell.x != INT_MIN && cell.y != INT_MIN)
        return cell;
    const std::vector<stratum::grid_rect_t> rects = room_rects(floor_view);
    stratum::grid_rect_t room{0, 0, 0, 0};
    if (!rects.empty()) {
        // The room follows the next output of the placing generator, which is not advanced.
        Xorshift::xorshift_t<64> copy = generators.rlocate;
        const uint32_t k = copy() % uint32_t(rects.size());
        room = rects[k];
    } else {
        // A floor without rooms: its centre cell.
        const int32_t w = floor_view.cells ? floor_view.cells->width() : floor_view.floor ? floor_view.floor->width() : 0;
        const int32_t h = floor_view.cells ? floor_view.cells->height() : floor_view.floor ? floor_view.floor->height() : 0;
        room = {0, 0, w, h};
    }
    if (cell.x == INT_MIN)
        cell.x = room.x0 + (room.x1 - room.x0) / 2;
    if (cell.y == INT_MIN)
        cell.y = room.y0 + (room.y1 - room.y0) / 2;
    return cell;
}

} // namespace tovel::battle
