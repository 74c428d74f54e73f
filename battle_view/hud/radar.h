// The radar (`radar_t`): the floor's radar map in the bottom-right corner (mode 2) or over the
// whole screen (mode 3; 1 is off) with an icon for every actor on the radar, coloured and sized by
// its radar kind, and rings that ping some kinds once a second (each kind up to its limit until
// its counter is reset). Icons and rings go out in one indexed draw. The cockpit makes the radar
// on the first mode setting and keeps it for the battle; it draws and advances through the core's
// containers. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "battle_view/hud/panel_base.h"

namespace tovel::graphic {
class file_texture_t;
}

namespace tovel::Interface {

class actor_t;
class implement_t;

struct radar_kind_t {
    std::uint32_t colour;
    float size;
    std::int32_t ping_limit; // 0 never; 0x7FFFFFFF without limit and not counted
    std::int32_t icon;       // quadrant: -1 none, 0 ring, 1 top right, 2 bottom left, 3 bottom right
    bool blink;
};

class radar_t : public draw::node_t, public advancer::node_t {
public:
    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    struct ping_t {
        std::weak_ptr<actor_t> actor;
        double age = 0.0;
        float x = 0, y = 0, z = 0;
        const radar_kind_t* row = nullptr;
    };
    // Where the map lies on the back buffer and how many pixels a cell takes there.
    struct placement_t {
        float x0 = 0, y0 = 0, cell = 0;
        bool centred = false;
    };

    explicit radar_t(implement_t* owner);
    bool advance(advancer::state_t& record) override;
    void draw(draw::context_t& context) override;
    // Mode 0 is 2; another mode than 1, 2 or 3 is 2 too. The cell size follows the mode.
    void set_mode(std::int32_t mode);
    void reset_ping(std::int32_t kind);
    // The icons and rings of this frame into the vertex and index lists (a tick when due).
    void build_batch(const placement_t& at);
    void rebuild_entries();
    // The batch in one indexed draw under the radar's device states.
    void draw_batch();

    implement_t* owner;
    bool frozen = false;
    std::int32_t mode = 1;
    float cell_size = 0.0f;
    double ping_clock = 10.0;
    double blink_clock = 0.0;
    float normal_cell_size, largest_cell_size, whole_fraction;
    std::array<std::int32_t, 14> ping_counts{};
    std::shared_ptr<graphic::file_texture_t> icons;
    std::int32_t seen_changes = 0;
    std::vector<std::weak_ptr<actor_t>> entries;
    std::deque<ping_t> pings;
    std::vector<vertex_t> vertices;
    std::vector<std::uint16_t> indices;
};

// The whole-floor cell size for a floor of width x height cells.
float whole_map_cell_size(std::uint32_t width, std::uint32_t height, float fraction, float largest);

} // namespace tovel::Interface
