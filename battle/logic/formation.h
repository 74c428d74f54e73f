// Companion formation: where each live companion of the player's party is to stand, and facing
// where, when a skill gathers them around the player. The planner tries every placement on the
// live floor (each companion placed blocks the cells of the next) and puts every companion back
// where it stood, facing as it faced, before it returns, on every path out: only the plan and, in
// formation mode, the dungeon run's formation memory (when it was empty) outlive it.
//
// Two modes: the return mode (record word 32 = 0x220000FB) sends the companions back to the cells
// the formation memory keeps for them; every other record lays them out on the skill's target
// cells, in a line along the player's facing (word 36 non-zero) or in the cells themselves.
// Companions held in a link stay where they are. Lifted companions stand at (INT_MIN, INT_MIN)
// while the plan is made; no arithmetic is done on a lifted coordinate.
//
// Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "battle/floor/grid_types.h"

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::battle {
class system_t;
}
namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

struct placement_t {
    int32_t facing = 0;
    int32_t x = 0;
    int32_t y = 0;
};
// Unit serial -> where the companion goes.
using formation_plan_t = std::map<int32_t, placement_t>;

// The record word that asks for the return mode.
constexpr int32_t formation_return_id = 0x220000FB;

// The planner: false only when the formation mode finds no target cell (the plan stays empty).
// remember: the formation mode may fill an empty formation memory of the dungeon run.
bool plan_companion_positions(formation_plan_t& plan, unit::unit_t& leader, const info::skillinf_t& record,
                              bool remember = true);

// The cells a kind-55 skill would gather the companions on, as the menus preview it: each planned
// companion's cell, in the plan's order. The planner leaves nothing behind, not even the formation
// memory. False when the planner finds no cell.
bool kind55_cells(const info::skillinf_t& record, unit::unit_t& leader, std::vector<stratum::grid_point_t>& out);

// A walkable cell on the grid where no unit of the battle stands.
bool cell_free_of_units(system_t& battle, stratum::grid_point_t cell);

// The eight neighbour offsets of a facing in turning order: straight ahead, then one step
// anticlockwise and clockwise, widening, straight back last.
std::array<stratum::grid_point_t, 8> turn_order_offsets(int32_t facing);

// The direction of the point seen from the origin, relative to the reference facing: 0 straight
// behind, 4 straight ahead; the origin itself counts as direction -1 (giving 3).
int32_t relative_direction(stratum::grid_point_t origin, int32_t reference, stratum::grid_point_t point);

// The ring search: on the rings at Chebyshev distance 1 to 7 around the centre, the first ring
// with a free cell gives the free cell nearest the goal (Manhattan; row order on a tie). The unit
// is placed there facing the given way. False, and nothing moved, when no ring has one.
bool nearest_free_cell(stratum::grid_point_t goal, stratum::grid_point_t centre, system_t& battle, unit::unit_t& unit,
                       int32_t facing);

// The ordering of the line formation's cells: nearer the origin (Chebyshev) first; at equal
// distance the one whose angle seen from the origin lies closer to the facing angle.
bool formation_cell_order(stratum::grid_point_t origin, float facing_angle, stratum::grid_point_t a,
                          stratum::grid_point_t b);

} // namespace tovel::battle::logic
