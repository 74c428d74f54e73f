/*
 * Answers the spatial and condition questions of an action around its user and targets: how far
 * apart areas lie, which way a target turns, which cell is aimed at, and which condition ids a
 * record touches. Areas are half-open grid rectangles, and INT32_MIN marks an unset coordinate.
 * Most functions only compute a value from their arguments; lift_kind160_conditions is the one
 * that edits the target and emits orders.
 */
#include "battle/floor/grid_types.h"
#include "battle/logic/pipeline_geometry.h"

#include <cmath>
#include <set>

#include "battle/act/action.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/direction.h"
#include "battle/logic/effect.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/permissions.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"
#include "data/formulas.h"
#include "data/passives.h"

namespace tovel::battle::logic {

namespace {

using stratum::grid_float_t;
using stratum::grid_point_t;
using stratum::grid_rect_t;

float coord(int32_t v)
{
    // NaN carries the unset mark into float arithmetic, where INT32_MIN would pass for a real,
    // very distant position.
    return v == INT32_MIN ? NAN : float(v);
}

// The passive entries of the kind a unit holds, in visiting order.
std::vector<const info::passiveinf_t*> passives_of_kind(const unit::unit_t& u, info::passive kind)
{
    std::vector<const info::passiveinf_t*> out;
    for (const auto& [entry, times] : u.collect_passives(kind))
        for (int32_t i = 0; i < times; ++i)
            out.push_back(entry);
    return out;
}

} // namespace

float area_centre_distance2_rects(const grid_rect_t& a, const grid_rect_t& b)
{
    const grid_float_t c1 = stratum::grid_cell_centre(a);
    const grid_float_t c2 = stratum::grid_cell_centre(b);
    const float dx = c1.x - c2.x, dy = c1.y - c2.y;
    // Left squared, which is enough for comparing: centres 3 and 4 cells apart on the two axes
    // give 25. Limits compared with it must be squared too.
    return dx * dx + dy * dy;
}

float area_centre_distance2(const unit::unit_t& unit, const grid_rect_t& rect)
{
    return area_centre_distance2_rects(rect, unit.rect());
}

grid_rect_t unit_reference_area(const unit::unit_t& unit)
{
    // While hug.owned is set, the area is that of the unit with its second_serial. A missing
    // owner, an unknown serial or a null entry falls back to the unit's own rectangle.
    if (unit.hug.owned)
        if (unit.owner)
            if (auto other = unit.owner->units.find(uint32_t(unit.hug.owned->second_serial));
                other != unit.owner->units.end() && other->second)
                return other->second->rect();
    return unit.rect();
}

int32_t facing_toward_user(const unit_snapshot_t& target, const unit::unit_t& user)
{
    if (!target.unit || target.unit == &user)
        return -1;
    const grid_rect_t a = unit_reference_area(user), b = unit_reference_area(*target.unit);
    if (!(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1)) {
        const grid_float_t ca = stratum::grid_cell_centre(a), cb = stratum::grid_cell_centre(b);
        // The vector runs from the target's centre to the user's, so the result is the direction
        // in which the target looks at the user.
        const int d = dir8_from_vector(ca.x - cb.x, ca.y - cb.y);
        if (d >= 0)
            return d;
    }
    // With identical areas or no usable direction, the target faces against the user: four of
    // eight steps is a half turn.
    return stratum::rotate_dir(uint32_t(user.dir), 4);
}

bool aim_cell_less(grid_point_t p, grid_float_t q, grid_point_t a, grid_point_t b)
{
    // Widened to 64 bits because the difference of two int32 coordinates can overflow. Steps along
    // the axes from p decide first; straight-line distance to q only breaks ties. From p (0,0),
    // cells (1,1) and (2,0) both count 2, so q decides.
    const int64_t da = std::llabs(int64_t(a.x) - p.x) + std::llabs(int64_t(a.y) - p.y);
    const int64_t db = std::llabs(int64_t(b.x) - p.x) + std::llabs(int64_t(b.y) - p.y);
    if (da != db)
        return da < db;
    const float ax = coord(a.x) - q.x, ay = coord(a.y) - q.y;
    const float bx = coord(b.x) - q.x, by = coord(b.y) - q.y;
    return vector_length(ax, ay) < vector_length(bx, by);
}

grid_float_t choose_aim_cell(const act::action_t& order, grid_point_t p, grid_float_t q, const unit::unit_t& user)
{
    const grid_rect_t& r = order.area_rect;
    if (r.x1 - r.x0 == 1 && r.y1 - r.y0 == 1)
        return {coord(r.x0), coord(r.y0)};
    std::vector<grid_point_t> cells;
    if (r.x0 != INT32_MIN && r.y0 != INT32_MIN)
        for (int32_t y = r.y0; y < r.y1; ++y)
            for (int32_t x = r.x0; x < r.x1; ++x)
                cells.push_back({x, y});
    // An unset corner or an empty rectangle yields no cells, and the area's centre stands in; this
    // also keeps front() valid below.
    if (cells.empty())
        return stratum::grid_cell_centre(r);
    const bool odd = (user.dir & 1) != 0;
    // An odd direction prefers the diagonals through p, an even one its row and column. With p
    // (5,5), cell (7,7) is preferred for odd and (5,8) for even.
    auto preferred = [&](const grid_point_t& c) {
        if (odd)
            return std::llabs(int64_t(c.x) - p.x) == std::llabs(int64_t(c.y) - p.y);
        return c.x == p.x || c.y == p.y;
    };
    grid_point_t best = cells.front();
    for (size_t i = 1; i < cells.size(); ++i) {
        const grid_point_t& c = cells[i];
        const bool pc = preferred(c), pb = preferred(best);
        // Preference outranks distance: a preferred cell replaces a nearer one that is not. Full
        // ties keep the earlier cell, in order of rows and then columns.
        if (pc != pb) {
            if (pc)
                best = c;
        } else if (aim_cell_less(p, q, c, best)) {
            best = c;
        }
    }
    return {coord(best.x), coord(best.y)};
}

std::vector<int32_t> passive_values_for_record(const unit_snapshot_t& user, const info::skillinf_t& display,
                                               int32_t mode, info::passive kind)
{
    std::vector<int32_t> out;
    if (!user.unit)
        return out;
    // Mode 1 walks without asking for the passive first, mode 0 needs it, and any other mode gives
    // an empty list.
    if (!(mode == 1 || (mode == 0 && user.unit->has_passive(kind))))
        return out;
    user.unit->any_passive(kind, param_for_param2_visitor(display.id, out));
    return out;
}

bool any_id_missing(const std::vector<int32_t>& ids, const unit_snapshot_t& target)
{
    if (!target.unit)
        return false;
    // One absent id is enough, and an empty list gives false.
    for (int32_t id : ids)
        if (!carries_condition_id(*target.unit, id))
            return true;
    return false;
}

bool none_of_ids_present(const std::vector<int32_t>& ids, const unit_snapshot_t& target)
{
    // An empty list is false here too, so the caller cannot take it for "none present".
    if (ids.empty() || !target.unit)
        return false;
    for (int32_t id : ids)
        if (carries_condition_id(*target.unit, id))
            return false;
    return true;
}

std::deque<int32_t> user_cells_for_memory(const info::skillinf_t& display, const unit::unit_t& user)
{
    std::deque<int32_t> out;
    if (!display.aims_at_foes())
        return out;
    const bool on_view = (user.hidden || user.hide_test()) && user.hug.second.expired();
    if (!on_view)
        return out;
    const floor_cells_t* floor = user.owner ? user.owner->floor_view.cells : nullptr;
    const grid_rect_t r = user.rect();
    // One entry per covered cell, row by row; without a floor the count stays the same and each
    // entry is -1.
    for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x)
            out.push_back(floor ? floor->index_of({x, y}) : -1);
    return out;
}

void lift_kind160_conditions(const action_context_t& context, act::action_t& order, unit_snapshot_t& target)
{
    if (!target.unit || !context.record)
        return;
    std::set<int32_t> ids;
    for (const info::passiveinf_t* e : passives_of_kind(*target.unit, info::passive::condition_lift)) {
        const uint32_t mask = uint32_t(e->param);
        // The mask is used as a matcher: a record it would forbid is one this passive reacts to.
        // With mask 0x0100, a record of effect kind 1 puts param2 on the list. Bit 0x10 also
        // matches registered actions. The set drops duplicate ids, and gathering them all first
        // keeps removals from affecting the choice.
        if (!skill_allowed_by_mask(*context.record, mask) ||
            ((mask & 0x10) && context.record->registered_action()))
            ids.insert(e->param2);
    }
    bool removed = false;
    std::vector<int32_t> before;
    for (int32_t id : ids) {
        const data::condition_edit_t edit = data::remove_keyed_entries(target.unit->condition_map_mut(), id);
        // Only the first edit that changed something supplies the snapshot; a later one would
        // already lack the conditions removed before it.
        if (edit.changed && !removed) {
            removed = true;
            before = edit.snapshot;
        }
    }
    if (!removed)
        return;
    target.unit->invalidate_cache();
    target.changes.conditions_changed = true;
    // Emitted once for all removals together, from the ids before the first one and those left
    // now.
    emit_condition_change_orders(order, *target.unit, before, condition_ids(*target.unit), {}, 0, CL_TIMING(-4));
}

} // namespace tovel::battle::logic
