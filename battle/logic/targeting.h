// Target resolution: where a skill or item effect lands before it runs. From the skill record,
// the range request and the user it finds the cells the user reaches, the cell or unit actually
// chosen, and the target areas (a rectangle, its cells and the units in it) the effect is
// applied to. The action pipeline, the AI's trials, the battle's menus (to show a range) and
// the skill helpers below call it.
//
// Resolution reads the battle and changes nothing in it, with two exceptions by design: picking
// among cells at equal distance draws from the program-wide xorshift128 generator (which effects
// and actors share, so a headless run and a windowed one may pick differently), and a kind-3
// relation context is held while a picked unit is looked for. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/random.h"
#include "battle/logic/range_table.h"

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

using unit_ref_t = std::shared_ptr<unit::unit_t>;

// One area an effect applies to: its rectangle, its cells and the units in it. The unit list
// handed to a constructor is taken over, and so is a cell list handed as a temporary.
struct target_area_t {
    target_area_t() = default;
    // The area with a copy of the cells.
    target_area_t(const stratum::grid_rect_t& area, const std::vector<stratum::grid_point_t>& area_cells,
                  std::vector<unit_ref_t>&& area_units);
    // The area with every cell of it, row by row.
    target_area_t(const stratum::grid_rect_t& area, std::vector<unit_ref_t>&& area_units);
    // The one-cell area at the cell.
    target_area_t(stratum::grid_point_t cell, std::vector<stratum::grid_point_t>&& area_cells,
                  std::vector<unit_ref_t>&& area_units);
    target_area_t(const stratum::grid_rect_t& area, std::vector<stratum::grid_point_t>&& area_cells,
                  std::vector<unit_ref_t>&& area_units);

    stratum::grid_rect_t rect{0, 0, 0, 0};
    std::vector<stratum::grid_point_t> cells;
    std::vector<unit_ref_t> units;
};

struct action_targets_t {
    std::vector<target_area_t> areas;
    std::vector<stratum::grid_point_t> cells;
    uint8_t picked = 0; // the shape picks a single unit
    uint8_t walked = 0; // the shape is walked until blocked
    uint8_t fixed = 0;  // no direction lists, or a special id fixed the cells

    void clear() { *this = action_targets_t{}; }
};

// An area range id with the generator its random picks start from (id 0: the default area).
struct seeded_range_t {
    uint32_t id = 0;
    xorshift64_t rng;
};

// Fills out (cleared first). request.id 0 derives the request from the skill.
void resolve_action_targets(action_targets_t& out, const info::skillinf_t& skill, const range_request_t& request,
                            bool refine, unit::unit_t& user, int direction, bool keep_empty, bool wide_search,
                            bool view_filter, const seeded_range_t& area);

// The resolution of one skill record as the menus and the rules show it: derived request,
// refine from the record, keep_empty and view_filter on, the record's area with the default
// generator.
action_targets_t& skill_target_cells(action_targets_t& out, const info::skillinf_t& record, unit::unit_t& user,
                                     int direction);
// The AI's form: the caller's area range, keep_empty and wide_search, no view filter.
action_targets_t& ai_target_cells(action_targets_t& out, const info::skillinf_t& record, const seeded_range_t& area,
                                  unit::unit_t& user, int direction, bool keep_empty, bool wide_search);

// The centre cell of points on the floor (x, 0, y + 0.5 style), as the bounding sphere of the
// points finds it: their mean in single precision, summed in order. False without points.
bool bounding_sphere_centre(const std::vector<float>& xyz, float centre[3]);

} // namespace tovel::battle::logic
