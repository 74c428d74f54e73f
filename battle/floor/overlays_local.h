// The floor's weak caches of its overlays (grid lines, outlines, rays, boxes, frames).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "battle/floor/floor.h"

namespace tovel::stratum {

struct overlay_cache_t {
    std::vector<world_point_t> edge_segments;
    bool edges_built = false;
};

} // namespace tovel::stratum
