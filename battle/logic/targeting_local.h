// The pieces target resolution is built from: the resolution state and the small rules that
// collect units, pick a cell and build areas over it. Only targeting*.cpp and their tests use
// this header.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/logic/targeting.h"

namespace tovel::battle {
class system_t;
}
namespace tovel::info {
struct passiveinf_t;
}

namespace tovel::battle::logic {

using stratum::grid_point_t;
using stratum::grid_rect_t;

struct resolution_t {
    resolution_t(unit::unit_t& u, const info::skillinf_t& s) : user(u), skill(s) {}

    unit::unit_t& user;
    const info::skillinf_t& skill;
    bool wide_search = false;
    bool refine = false;
    bool keep_empty = false;
    int direction = 0;
    std::vector<grid_point_t> cells; // sorted (y, x) where the searches need it
    grid_rect_t origin{0, 0, 0, 0};
    bool chosen = false;
    uint8_t picked = 0;
    uint8_t walked = 0;
    offset_list_t shape;
    offset_list_t extra;
    uint32_t area_id = 0;
};

// The relation type the state asks for: the skill's, or 3 when forced or widened (type not 0).
int resolution_relation_type(const resolution_t& s, bool forced);
// Live units of the battle, in serial order, that relate and lie in view within the cells.
std::vector<unit_ref_t> collect_target_units(const resolution_t& s, const std::vector<grid_point_t>& cells,
                                             bool forced);
bool unit_is_target_in_cells(const resolution_t& s, const unit::unit_t& u, const std::vector<grid_point_t>& cells,
                             int type);

// The floor-object points of a marker passive (0x220000FD), added to points (x, y, z floats).
void collect_marker_points(const resolution_t& s, const info::passiveinf_t& record, int32_t value,
                           std::vector<float>& points);
// Drops the cells without an object of the passive's unit id.
void filter_cells_with_kind(resolution_t& s, const info::passiveinf_t& record);
bool cell_out_of_view(const resolution_t& s, grid_point_t cell);
// A wall, or a cell on a straight line from the origin with a wall strictly between.
bool line_blocked_to(const resolution_t& s, grid_point_t cell);
void append_rect_cells_in_list(const resolution_t& s, const unit::unit_t& u, std::vector<grid_point_t>& out);

grid_rect_t pick_target_cell(const resolution_t& s);
void shape_cells(const resolution_t& s, std::vector<grid_point_t>& out);
void target_area_emplace(std::vector<target_area_t>& areas, const grid_rect_t& rect,
                         const std::vector<grid_point_t>& cells, std::vector<unit_ref_t>&& units);
void target_area_emplace_rect(std::vector<target_area_t>& areas, const grid_rect_t& rect,
                              std::vector<unit_ref_t>&& units);
void push_default_area(std::vector<target_area_t>& areas, const grid_rect_t& rect);
void areas_for_units(const resolution_t& s, std::vector<unit_ref_t> units, std::vector<target_area_t>& areas);
void area_for_cell(const resolution_t& s, grid_point_t cell, std::vector<target_area_t>& areas);

// Squared distance of a cell from a point in single precision; unset coordinates give NaN.
float squared_distance(grid_point_t cell, float cx, float cy);

} // namespace tovel::battle::logic
