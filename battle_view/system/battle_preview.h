// What the battle's menus show on the floor while a skill or item is chosen: the cells it
// reaches, the cell it aims at and boxes around the units it would hit. A preview lives while the
// menu holds its handle; the floor draws its marks only as long as someone holds them. Building a
// preview changes nothing in the battle: units moved aside for the computation are put back on
// every exit. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/relations.h"

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::data {
struct item_t;
}

namespace tovel::battle {

class system_t;
namespace unit {
class unit_t;
}

// The sight the menus' tests keep to: the player's room (-1 outside rooms) and its range limit.
// any: the player stands in a room or sees without limit, so a preview keeps to the sight.
struct player_sight_t {
    std::int32_t room = -1;
    logic::room_range_t range;
    bool any = false;
    // In the room, else within the range; always when the preview keeps to no sight.
    bool sees(const unit::unit_t& player, const unit::unit_t& other) const
    {
        return !any || logic::in_range_or_same_room(player, other, room, range);
    }
};
player_sight_t player_sight(system_t& battle, const unit::unit_t& player);

constexpr std::uint32_t preview_orange = 0xFFFF8000u;
constexpr std::uint32_t preview_yellow = 0xFFFFFF00u;

// The marks of one preview: orange (0xFFFF8000) the reach of an aimed use, yellow (0xFFFFFF00)
// the reach of a plain one or the aimed cells, boxes around the units hit. Each list is sorted
// by row, then column. below: a marked cell lies more than one row below the player.
struct preview_cells_t {
    std::vector<stratum::grid_point_t> orange, yellow, boxes;
    bool below = false;
};

// The arrow of a thrown skill, in cells: from the player's cell toward the facing.
struct preview_arrow_t {
    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
    float arc = 0.0f;
};

// The handle a menu holds: the floor's drawers (grid, orange cells, yellow cells, unit boxes),
// the cells they show, and the thrown skill's arrow with its drawer.
struct preview_t {
    std::shared_ptr<void> drawers[4];
    preview_cells_t cells;
    bool has_arrow = false;
    preview_arrow_t arrow;
    std::shared_ptr<void> arrow_drawer;
};

// The preview of the skill for the player; aimed marks the aimed cell (and the burst of a bursting
// item, named by its own skill record) in yellow and the reach in orange, and adds the arrow of a
// thrown skill. The special skill reaches what the player's attack reaches; a gathering skill
// (kind 55) marks where the companions would stand. Null without a player.
std::shared_ptr<preview_t> make_preview(system_t& battle, const info::skillinf_t& skill,
                                        const info::skillinf_t* item_skill, bool aimed);

// The arrow of a thrown skill (kind 1) from a player at (x, y) facing d; reach is the skill's
// parameter word, s its float at byte 52.
preview_arrow_t throw_arrow(int32_t x, int32_t y, int32_t d, float reach, float s);

} // namespace tovel::battle
