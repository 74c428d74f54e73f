// The floor's weak caches of its overlays (grid lines, outlines, rays, boxes, frames).
#pragma once

#include <map>
#include <tuple>
#include <memory>
#include <vector>

#include "engine/host/host.h"
#include "battle/floor/floor.h"

namespace tovel::stratum {

struct overlay_cache_t {
    std::vector<world_point_t> edge_segments;
    bool edges_built = false;
    std::weak_ptr<grid_line_t> grid;
    std::vector<std::weak_ptr<raw_grid_pts_t>> outlines;
    std::vector<std::weak_ptr<raw_grid_dir_t>> rays;
    std::vector<std::weak_ptr<grid_dir_t>> ray_groups;
    std::vector<std::weak_ptr<grid_oblique_t>> diagonals;
    std::vector<std::weak_ptr<raw_grid_box_t>> boxes;
    std::map<grid_rect_t, std::weak_ptr<grid_enclosed_t>, bool (*)(const grid_rect_t&, const grid_rect_t&)> frames{
        [](const grid_rect_t& a, const grid_rect_t& b) {
            return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
        }};
};

// The colour with its alpha scaled by factor / 255 (integer division).
inline uint32_t alpha_scaled(uint32_t colour, uint32_t factor)
{
    return (((colour >> 24) * factor / 255) << 24) | (colour & 0x00FFFFFF);
}

// Whether a projected point (x, y in screen pixels) lies in the game area.
template <typename Point>
bool in_game_area(const Point& p)
{
    const auto& a = host::record.game_area;
    return float(a.left) <= p.x && p.x < float(a.right) && float(a.top) <= p.y && p.y < float(a.bottom);
}

// The first live entry that matches, dropping expired entries on the way; null when none.
template <typename T, typename Match>
std::shared_ptr<T> find_cached(std::vector<std::weak_ptr<T>>& cache, Match match)
{
    std::shared_ptr<T> found;
    for (auto it = cache.begin(); it != cache.end();) {
        std::shared_ptr<T> live = it->lock();
        if (!live) {
            it = cache.erase(it);
            continue;
        }
        if (!found && match(*live))
            found = live;
        ++it;
    }
    return found;
}

} // namespace tovel::stratum
