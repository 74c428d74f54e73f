// The small rules of target resolution: unit collection, cell filters, picking one cell and
// building areas.
#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/targeting_local.h"
#include "battle/logic/view_cells.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"
#include "foundation/platform/random.h"

namespace tovel::battle::logic {

namespace {

// INT_MIN marks a coordinate that is not set. As NaN it makes every distance built on it NaN,
// which pick_target_cell can recognise and skip, where a plain cast would give a huge but
// comparable number.
float coordinate(int32_t v)
{
    return v == INT_MIN ? NAN : float(v);
}

// The far edges are exclusive, so cell (2, 3) becomes {2, 3, 3, 4}. The edge goes through
// clamped_add because a plain + 1 on INT_MAX is signed overflow.
grid_rect_t cell_rect(grid_point_t c)
{
    return {c.x, c.y, clamped_add(c.x, 1), clamped_add(c.y, 1)};
}

// Half-open test: {2, 2, 4, 4} holds (3, 3) but not (4, 3), so neighbouring rectangles never both
// hold a cell.
bool rect_holds(const grid_rect_t& r, grid_point_t c)
{
    return c.x >= r.x0 && c.x < r.x1 && c.y >= r.y0 && c.y < r.y1;
}

// Keeps the order of the offsets and any duplicates; a caller that needs a sorted list has to sort
// it.
std::vector<grid_point_t> translated(const offset_list_t& offsets, grid_point_t at)
{
    std::vector<grid_point_t> out;
    out.reserve(offsets.size());
    for (const grid_point_t& o : offsets)
        out.push_back({clamped_add(at.x, o.x), clamped_add(at.y, o.y)});
    return out;
}

} // namespace

target_area_t::target_area_t(const grid_rect_t& area, const std::vector<grid_point_t>& area_cells,
                             std::vector<unit_ref_t>&& area_units)
    : rect(area), cells(area_cells), units(std::move(area_units))
{
}

target_area_t::target_area_t(const grid_rect_t& area, std::vector<unit_ref_t>&& area_units)
    : rect(area), cells(rect_cells_sorted(area)), units(std::move(area_units))
{
}

// Here rect is the single cell while cells may cover a whole shape around it, so neither can be
// derived from the other.
target_area_t::target_area_t(grid_point_t cell, std::vector<grid_point_t>&& area_cells,
                             std::vector<unit_ref_t>&& area_units)
    : rect(cell_rect(cell)), cells(std::move(area_cells)), units(std::move(area_units))
{
}

target_area_t::target_area_t(const grid_rect_t& area, std::vector<grid_point_t>&& area_cells,
                             std::vector<unit_ref_t>&& area_units)
    : rect(area), cells(std::move(area_cells)), units(std::move(area_units))
{
}

float squared_distance(grid_point_t cell, float cx, float cy)
{
    const float dx = coordinate(cell.x) - cx, dy = coordinate(cell.y) - cy;
    return dx * dx + dy * dy;
}

// Forcing gives 3 even for a skill of type 0, whereas the wide search leaves type 0 as it is.
int resolution_relation_type(const resolution_t& s, bool forced)
{
    const int type = skill_relation_type(s.skill);
    if (forced || (s.wide_search && type != 0))
        return 3;
    return type;
}

// The cells must already be sorted by (y, x), and the type is the resolved one from
// resolution_relation_type, not the skill's raw type.
bool unit_is_target_in_cells(const resolution_t& s, const unit::unit_t& u, const std::vector<grid_point_t>& cells,
                             int type)
{
    return unit_alive(u) && target_relation_ok(s.user, u, type) && rect_in_view(s.user, unit_rect(u), s.refine, cells);
}

// A user without an owner has no battle to search, so the result is empty.
std::vector<unit_ref_t> collect_target_units(const resolution_t& s, const std::vector<grid_point_t>& cells,
                                             bool forced)
{
    std::vector<unit_ref_t> out;
    if (!s.user.owner)
        return out;
    const int type = resolution_relation_type(s, forced);
    // The view test searches the cells by (y, x).
    std::vector<grid_point_t> view = cells;
    // Sorting a copy leaves the caller's list in its own order, which area_for_cell relies on when
    // it stores that same list in the area.
    sort_unique_cells(view);
    // A widened search for foes never counts the user itself.
    const bool skip_user = s.wide_search && skill_relation_type(s.skill) == 2;
    for (const auto& [serial, u] : s.user.owner->units) {
        if (!u || (skip_user && u.get() == &s.user))
            continue;
        if (unit_is_target_in_cells(s, *u, view, type))
            out.push_back(u);
    }
    return out;
}

// The record counts only when its param equals the value and its param3 is 1; otherwise the points
// stay untouched. Matches are appended, so calls for several records can gather into one list.
void collect_marker_points(const resolution_t& s, const info::passiveinf_t& record, int32_t value,
                           std::vector<float>& points)
{
    if (record.param != value || record.param3 != 1 || !s.user.owner)
        return;
    system_t& battle = *s.user.owner;
    battle.cell_index.refresh();
    for (const auto& e : battle.cell_index.entries()) {
        if (!e.object || e.object->data_id() != record.param2)
            continue;
        const unit::cell_pos_t* p = e.object->position_ref();
        if (!p)
            continue;
        // Each object adds three floats, the middle of its cell on the floor plane: cell (3, 5)
        // gives 3.5, 0, 5.5.
        points.insert(points.end(), {coordinate(p->x) + 0.5f, 0.0f, coordinate(p->z) + 0.5f});
    }
}

// The remaining cells keep their order, so a list sorted for the binary search in
// append_rect_cells_in_list stays sorted. Without an owner nothing is dropped.
void filter_cells_with_kind(resolution_t& s, const info::passiveinf_t& record)
{
    if (!s.user.owner)
        return;
    system_t& battle = *s.user.owner;
    battle.cell_index.refresh();
    const floor_cells_t& floor = unit_floor(s.user);
    auto lacks_kind = [&](grid_point_t c) {
        // A negative index means the cell is off the floor. It has to be caught before the cast
        // below, which would turn it into a large unsigned index.
        const int32_t index = floor.index_of(c);
        if (index < 0)
            return true;
        for (const auto& object : battle.cell_index.objects_at_cell(uint32_t(index)))
            if (object && object->data_id() == record.param2)
                return false;
        return true;
    };
    s.cells.erase(std::remove_if(s.cells.begin(), s.cells.end(), lacks_kind), s.cells.end());
}

// Tests against the view cells for the state's direction, not against s.cells.
bool cell_out_of_view(const resolution_t& s, grid_point_t cell)
{
    offset_list_t view;
    unit_view_cells_toward(view, s.user, s.direction);
    return !rect_in_view(s.user, cell_rect(cell), s.refine, view);
}

bool line_blocked_to(const resolution_t& s, grid_point_t cell)
{
    const floor_cells_t& floor = unit_floor(s.user);
    if (cell_is_wall(floor, cell))
        return true;
    // The differences are taken in 64 bits because two far-apart 32-bit coordinates can overflow
    // an int32_t. Lines start at the top-left cell of the origin, whatever the size of its
    // rectangle.
    const int64_t dx = int64_t(cell.x) - s.origin.x0, dy = int64_t(cell.y) - s.origin.y0;
    // Only rows, columns and exact diagonals are walked. A cell at (2, 1) from the origin lies on
    // none of them and counts as not blocked.
    if ((dx == 0 && dy == 0) || !(dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy)))
        return false;
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    const int32_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    // Both ends are left out: from (2, 2) to (5, 5) n is 3, and only (3, 3) and (4, 4) are looked
    // at.
    for (int64_t i = 1; i < n; ++i)
        if (floor.cell({int32_t(s.origin.x0 + sx * i), int32_t(s.origin.y0 + sy * i)}).kind == 1)
            return true;
    return false;
}

// Needs s.cells sorted by (y, x) for the binary search. Nothing is deduplicated in out, so
// overlapping units add a shared cell twice.
void append_rect_cells_in_list(const resolution_t& s, const unit::unit_t& u, std::vector<grid_point_t>& out)
{
    for (const grid_point_t& c : rect_cells_sorted(unit_rect(u)))
        if (cell_binary_search(s.cells.data(), s.cells.data() + s.cells.size(), c))
            out.push_back(c);
}

// An origin already chosen wins, then a lone cell. Otherwise the distance from the centre of the
// user's rectangle decides, and the origin is the fallback when there are no cells or none has a
// usable distance.
grid_rect_t pick_target_cell(const resolution_t& s)
{
    if (s.chosen)
        return s.origin;
    if (s.cells.size() == 1)
        return cell_rect(s.cells[0]);
    float cx, cy;
    rect_centre(unit_rect(s.user), cx, cy);
    // Picked and walked shapes aim for the far end of their reach, the others for the nearest
    // cell.
    const bool farthest = s.picked || s.walked;
    std::vector<size_t> best;
    float best_d = 0.0f;
    for (size_t i = 0; i < s.cells.size(); ++i) {
        const float d = squared_distance(s.cells[i], cx, cy);
        if (std::isnan(d))
            continue;
        // A strictly better distance restarts the list and an equal one joins it. Looking for the
        // nearest among 4, 1, 1, 9, best goes from {0} to {1} to {1, 2}, and the 9 changes
        // nothing.
        if (best.empty() || (farthest ? d > best_d : d < best_d)) {
            best.assign(1, i);
            best_d = d;
        } else if (d == best_d) {
            best.push_back(i);
        }
    }
    if (best.empty())
        return s.origin;
    // A number is drawn only on a tie, since each draw moves the shared generator on for its other
    // users.
    const size_t pick = best.size() > 1 ? best[xorshift128_next() % best.size()] : best[0];
    return cell_rect(s.cells[pick]);
}

// The extra offsets are laid once from the user's own cell, the shape from every cell of the
// origin rectangle. The final sort removes the overlaps and also reorders whatever out held
// before.
void shape_cells(const resolution_t& s, std::vector<grid_point_t>& out)
{
    for (const grid_point_t& o : s.extra)
        out.push_back({clamped_add(s.user.x, o.x), clamped_add(s.user.z, o.y)});
    for (const grid_point_t& c : rect_cells_sorted(s.origin))
        for (const grid_point_t& o : s.shape)
            out.push_back({clamped_add(c.x, o.x), clamped_add(c.y, o.y)});
    sort_unique_cells(out);
}

void target_area_emplace(std::vector<target_area_t>& areas, const grid_rect_t& rect,
                         const std::vector<grid_point_t>& cells, std::vector<unit_ref_t>&& units)
{
    areas.emplace_back(rect, cells, std::move(units));
}

void target_area_emplace_rect(std::vector<target_area_t>& areas, const grid_rect_t& rect,
                              std::vector<unit_ref_t>&& units)
{
    areas.emplace_back(rect, std::move(units));
}

void push_default_area(std::vector<target_area_t>& areas, const grid_rect_t& rect)
{
    areas.emplace_back(rect, std::vector<unit_ref_t>{});
}

// The list is taken by value because paired units are erased from it. Pairs come first in the
// areas, then the remaining units in their order.
void areas_for_units(const resolution_t& s, std::vector<unit_ref_t> units, std::vector<target_area_t>& areas)
{
    if (units.empty()) {
        if (s.keep_empty)
            push_default_area(areas, pick_target_cell(s));
        return;
    }
    if (units.size() >= 2) {
        // A held unit shares one area with the unit carrying it.
        for (size_t i = 0; i < units.size();) {
            unit::unit_t& held = *units[i];
            if (held.hug.second.expired()) {
                ++i;
                continue;
            }
            const grid_point_t top_left{held.x, held.z};
            // A carrier owns its hug, is not held itself, and its rectangle covers the held unit's
            // top-left cell. Without such a unit in the list the held one gets its own area below.
            auto carrier = std::find_if(units.begin(), units.end(), [&](const unit_ref_t& c) {
                return c.get() != &held && c->hug.owned && c->hug.second.expired() &&
                       rect_holds(unit_rect(*c), top_left);
            });
            if (carrier == units.end()) {
                ++i;
                continue;
            }
            // These copies must be made before the erase, which invalidates the carrier iterator
            // and the held reference.
            unit_ref_t c = *carrier, h = units[i];
            target_area_emplace_rect(areas, unit_rect(*c), {h, c});
            units.erase(std::remove_if(units.begin(), units.end(),
                                       [&](const unit_ref_t& x) { return x == c || x == h; }),
                        units.end());
            // The carrier may have stood before i, so positions have shifted and the scan starts
            // over. It still ends, because each restart follows the removal of two units.
            i = 0;
        }
    }
    for (unit_ref_t& u : units) {
        const grid_rect_t r = unit_rect(*u);
        target_area_emplace_rect(areas, r, {u});
    }
}

// Unlike shape_cells, this lays the extra offsets from the given cell, not from the user. A cell
// whose shape reaches no target adds no area, even with keep_empty.
void area_for_cell(const resolution_t& s, grid_point_t cell, std::vector<target_area_t>& areas)
{
    std::vector<grid_point_t> cells = translated(s.shape, cell);
    const std::vector<grid_point_t> extra = translated(s.extra, cell);
    cells.insert(cells.end(), extra.begin(), extra.end());
    std::vector<unit_ref_t> units = collect_target_units(s, cells, false);
    if (units.empty())
        return;
    // With keep_empty off and an area other than the default, some unit must cover the cell
    // itself: for cell (4, 4), a lone one-cell unit at (5, 4) within the shape is not enough.
    if (!s.keep_empty && s.area_id != range_default_area &&
        std::none_of(units.begin(), units.end(), [&](const unit_ref_t& u) { return rect_holds(unit_rect(*u), cell); }))
        return;
    areas.emplace_back(cell, std::move(cells), std::move(units));
}

} // namespace tovel::battle::logic
