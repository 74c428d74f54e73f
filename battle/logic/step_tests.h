// Step, occupancy and placement tests: whether a rectangle is walkable terrain, whether a unit
// may occupy a rectangle among the other units, whether it may take one step (a diagonal step
// also needs both orthogonal neighbours walkable), whether a new unit, item or trap may be put on
// a cell, where the player slides when a step is blocked, and the square spiral around a point.
//
// The tests read the unit's battle (its unit map, cell index and floor, rule_records.h) and
// change nothing; the occupancy test may report the unit in the way through a blocker record.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "battle/floor/grid_types.h"
#include "battle/logic/grid_geometry.h"

namespace tovel::battle {
class system_t;
}
namespace tovel::battle::unit {
class unit_t;
class object_t;
} // namespace tovel::battle::unit

namespace tovel::battle::logic {

class floor_cells_t;

// Where the occupancy test reports a concealed unit in the way (one not marked by its record).
struct blocker_t {
    int32_t key = 0;
    std::map<int32_t, std::shared_ptr<unit::unit_t>>* found = nullptr;
};

// Every cell of the rectangle walkable; an empty rectangle passes, cells off the grid never do.
bool rect_passable(const floor_cells_t& floor, const stratum::grid_rect_t& rect);
// Terrain, then the other units by mode: 2 terrain only; 1 the player's (companions that are not
// linked let it pass); 0 for the player's side (a companion lets a unit of its side pass when it
// is not linked, not busy and ranks after it in the party order); anything else every unit
// blocks, except that a marked unit lets a unit pass whose record has byte 73 bit 7.
bool rect_enterable(unit::unit_t& u, int mode, const stratum::grid_rect_t& rect, const blocker_t* blocker);
// rect_enterable in the unit's own mode (3 stays 3); a diagonal d also needs both orthogonal
// neighbour rectangles walkable, whoever stands on them.
bool unit_can_occupy_step(unit::unit_t& u, const stratum::grid_rect_t& rect, int d, int mode);
// One step toward d from where the unit stands (any d outside 0-7 tests where it stands).
bool unit_can_step(unit::unit_t& u, int d, int mode);
// rect_enterable with the unit's rectangle moved to start at pos.
bool cell_test_at_offset(unit::unit_t& u, stratum::grid_point_t pos, int mode);

// The placement test for a new unit (kind 1), floor object (kinds 3-12) or anything else (terrain
// only) of the btUnit id, with the square of size cells from pos. The predicate, when set,
// chooses which floor objects count.
using object_predicate_t = std::function<bool(const std::shared_ptr<unit::object_t>&)>;
bool cell_enterable(system_t& battle, stratum::grid_point_t pos, int32_t unit_id, int32_t size, int32_t kind,
                    bool away_from_doors, const object_predicate_t& predicate);

// The direction the player takes when pushing toward d at the stick angle (radians), or -1.
int player_slide_direction(unit::unit_t& u, int d, float stick_angle);

// The n-th cell of the square spiral that starts toward d (0-8, 8 as 0); (INT_MIN, INT_MIN) for
// another d.
stratum::grid_point_t spiral_offset(int n, int d);
stratum::grid_point_t spiral_cell(stratum::grid_point_t pos, int n, int d);
// The first cell from spiral index start around pos where the unit's kind may be placed.
cell_search_t unit_find_free_cell(stratum::grid_point_t pos, int start, unit::unit_t& u);

} // namespace tovel::battle::logic
