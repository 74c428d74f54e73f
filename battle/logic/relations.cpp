/*
 * Decides whether one unit may target another, and finds the first unit in the battle that
 * qualifies. A full check has two halves: target_relation_ok weighs sides, marks and hiding, then
 * rect_in_view asks whether the target's rectangle touches a sorted cell list, with an optional
 * refinement for passages. The can_* functions take that list or build it from a range request, a
 * direction or the actor's view; the find_* functions run the same test over the battle's units.
 * Hidden targets also depend on a stack of weak contexts in rules_state, so a caller has to hold
 * the context it pushed while its checks run.
 */
#include "battle/logic/relations.h"

#include <algorithm>
#include <cstdlib>

#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/view_cells.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

using stratum::grid_point_t;
using stratum::grid_rect_t;

std::vector<std::weak_ptr<relation_context_t>>& context_stack()
{
    return rules_state().relation_contexts;
}

// Drops expired entries from the top only. One that expired beneath a live context stays until it
// surfaces, so holders may let go in any order.
std::shared_ptr<relation_context_t> newest_live_context()
{
    auto& stack = context_stack();
    while (!stack.empty()) {
        if (auto live = stack.back().lock())
            return live;
        stack.pop_back();
    }
    return nullptr;
}

// A negative margin counts as 0. The far edges are exclusive: x 2..3 grown by 1 becomes 1..4,
// which covers cells 1, 2 and 3.
grid_rect_t grown(const grid_rect_t& r, int32_t margin)
{
    const int32_t m = std::max(margin, 0);
    return {clamped_add(r.x0, -int64_t(m)), clamped_add(r.y0, -int64_t(m)), clamped_add(r.x1, m), clamped_add(r.y1, m)};
}

// Not the negation of opposite_sides: when one unit is on neither side, both return false.
bool same_side(const unit::unit_t& a, const unit::unit_t& b)
{
    return (a.friendly_side() && b.friendly_side()) || (a.hostile_side() && b.hostile_side());
}

bool opposite_sides(const unit::unit_t& a, const unit::unit_t& b)
{
    return (a.friendly_side() && b.hostile_side()) || (a.hostile_side() && b.friendly_side());
}

// From one rectangle's origin, k - 1 steps toward the other's centre over passable cells.
bool diagonal_clear(const floor_cells_t& floor, const grid_rect_t& from, const grid_rect_t& to, int64_t k)
{
    float fx, fy, tx, ty;
    rect_centre(from, fx, fy);
    rect_centre(to, tx, ty);
    const int d = dir8_from_vector(tx - fx, ty - fy);
    const grid_point_t s = dir_step(d);
    grid_point_t p{from.x0, from.y0};
    // Tests only the cells strictly between the two origins. From (2,2) to (5,5), k is 3, so with
    // a step of (1,1) it looks at (3,3) and (4,4) and leaves the end cell alone.
    for (int64_t i = 0; i < k - 1; ++i) {
        p = {clamped_add(p.x, s.x), clamped_add(p.y, s.y)};
        if (!floor.cell(p).passable)
            return false;
    }
    return true;
}

// The refined decision for a viewer in a passage (or, roles exchanged, a target in one).
bool passage_sight(const floor_cells_t& floor, const grid_rect_t& from, const grid_rect_t& to)
{
    // Containment is one-way: `from` has to fit within the span of `to` on one axis. A `from` at x
    // 4..5 fits a `to` at 3..6, but not the reverse, so swapping the arguments can change the
    // answer.
    if ((to.x0 <= from.x0 && from.x1 <= to.x1) || (to.y0 <= from.y0 && from.y1 <= to.y1) || rect_adjacent(to, from))
        return true;
    // Past this point only an exact diagonal between the origins can pass: offsets of 3 and 2
    // fail, 3 and 3 go on to the cell walk. The subtraction is widened so that distant coordinates
    // can't overflow.
    const int64_t k = std::llabs(int64_t(to.x0) - from.x0);
    if (k != std::llabs(int64_t(to.y0) - from.y0))
        return false;
    if (k <= 1)
        return true;
    return diagonal_clear(floor, from, to, k);
}


// The first unit of the battle, in serial order, that the test accepts.
template <typename Test>
std::shared_ptr<unit::unit_t> first_unit(const unit::unit_t& actor, Test test)
{
    // The actor itself is not skipped, so a permissive test can return it.
    if (!actor.owner)
        return nullptr;
    for (const auto& [serial, u] : actor.owner->units)
        if (u && test(*u))
            return u;
    return nullptr;
}

// The rectangle of what the unit's link reaches, or none.
bool linked_area(const unit::unit_t& u, grid_rect_t& out)
{
    // On false `out` is left untouched. Callers rely on this: they fill it with the unit's own
    // rectangle first and ignore the result.
    auto other = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_second_end(u.hug));
    if (!other)
        return false;
    out = unit_rect(*other);
    return true;
}

bool passes(const unit::unit_t& actor, const unit::unit_t& target, int type, bool refine, const offset_list_t& view)
{
    return target_relation_ok(actor, target, type) && rect_in_view(actor, unit_rect(target), refine, view);
}

} // namespace

// The returned reference is valid only while the context's holder keeps it; don't store it beyond
// that.
const relation_context_t& current_relation_context()
{
    static const relation_context_t none;
    const std::shared_ptr<relation_context_t> live = newest_live_context();
    // The pusher keeps the context alive for as long as it can be current.
    return live ? *live : none;
}

// The stack keeps only a weak reference, so dropping the returned pointer ends the context. If the
// newest live one is already kind 3 it is shared, and lasts until its last holder lets go.
std::shared_ptr<relation_context_t> push_relation_context_any()
{
    if (auto live = newest_live_context(); live && live->kind == 3)
        return live;
    auto c = std::make_shared<relation_context_t>();
    c->kind = 3;
    context_stack().push_back(c);
    return c;
}

// Always pushes a new entry with its own copy of the cells, which hides any older context until
// this one is released.
std::shared_ptr<relation_context_t> push_relation_context_cells(const std::deque<int32_t>& cells)
{
    auto c = std::make_shared<relation_context_t>();
    c->kind = 1;
    c->cells = cells;
    context_stack().push_back(c);
    return c;
}

void collect_hidden_unit_cells(hidden_cells_t& collector, const unit::unit_t& u)
{
    if (!collector.all && !unit_is_hidden(u))
        return;
    const floor_cells_t& floor = unit_floor(u);
    for (const grid_point_t& p : rect_cells_sorted(unit_rect(u)))
        collector.cells.push_back(floor.index_of(p));
}

// Takes the target first, unlike target_relation_ok. A mark outweighs sides in most types: a
// marked ally passes 2, 3, 4 and 7 but fails 1, 5, 6 and 8.
bool relation_holds(const unit::unit_t& target, const unit::unit_t& actor, int type, bool marked)
{
    switch (type) {
    case 1:
        return same_side(target, actor) && !marked && !unit_has_disguise_entry(target);
    case 2:
        return opposite_sides(target, actor) || marked;
    case 3:
        return true;
    case 4:
        return same_side(target, actor) || marked;
    case 5:
        return opposite_sides(target, actor) && !marked;
    case 6:
        return !marked;
    case 7:
        return marked;
    // Ignores the mark, so a marked opponent passes here though type 5 refuses it.
    case 8:
        return opposite_sides(target, actor) && !unit_is_protected(target);
    default:
        return false;
    }
}

bool target_relation_ok(const unit::unit_t& actor, const unit::unit_t& target, int type)
{
    const bool marked_by_record = unit_record_marked(target);
    if (!unit_is_hidden(target))
        return relation_holds(target, actor, type, marked_by_record);
    const relation_context_t& context = current_relation_context();
    if (context.kind == 0)
        return false;
    // Under kind 2 a hidden target counts as marked, so type 2 accepts it whatever its side and
    // type 5 refuses it.
    if (!relation_holds(target, actor, type, marked_by_record || context.kind == 2))
        return false;
    if (context.kind != 1)
        return true;
    const floor_cells_t& floor = unit_floor(target);
    const int64_t count = int64_t(floor.width()) * floor.height();
    const grid_rect_t r = unit_rect(target);
    for (int32_t cell : context.cells) {
        // Also protects the division below: with a floor width of 0 the count is 0 and every cell
        // is skipped.
        if (cell < 0 || cell >= count)
            continue;
        // Cells are numbered row by row: at width 10, cell 23 is x 3, y 2. One listed cell inside
        // the target's rectangle is enough.
        const int32_t x = cell % floor.width(), y = cell / floor.width();
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
            return true;
    }
    return false;
}

// The view has to be sorted in the order cell_binary_search expects. A single cell of the
// rectangle in view is enough, so large units count as seen when partly covered.
bool rect_in_view(const unit::unit_t& viewer, const grid_rect_t& r, bool refine, const offset_list_t& view)
{
    const grid_rect_t ur = unit_rect(viewer);
    const floor_cells_t& floor = unit_floor(viewer);
    bool seen = false;
    for (const grid_point_t& c : rect_cells_sorted(r))
        if (cell_binary_search(view.data(), view.data() + view.size(), c)) {
            seen = true;
            break;
        }
    if (!seen)
        return false;
    if (!refine)
        return true;
    // Only the origin cell of each rectangle decides whether it stands in a passage. When both do,
    // the viewer's role wins.
    const bool p = cell_outside_rooms(floor, {ur.x0, ur.y0});
    const bool q = cell_outside_rooms(floor, {r.x0, r.y0});
    if (!p && !q)
        return true;
    if (p)
        return passage_sight(floor, ur, r);
    return passage_sight(floor, r, ur);
}

bool unit_near_object(const unit::unit_t& u, const unit::object_t& o, int32_t margin)
{
    grid_rect_t area;
    if (const auto* other = dynamic_cast<const unit::unit_t*>(&o)) {
        area = unit_rect(*other);
    } else {
        const unit::cell_pos_t* p = o.position_ref();
        if (!p)
            return false;
        // An object that isn't a unit occupies one cell; its z is the grid's y.
        area = {p->x, p->z, clamped_add(p->x, 1), clamped_add(p->z, 1)};
    }
    return rects_overlap(area, grown(unit_rect(u), margin));
}

// With follow_link the distance is measured to the unit v is linked to, falling back to v itself
// when there is none.
bool unit_near_unit(const unit::unit_t& u, const unit::unit_t& v, int32_t margin, bool follow_link)
{
    grid_rect_t area = unit_rect(v);
    if (follow_link)
        linked_area(v, area);
    return rects_overlap(area, grown(unit_rect(u), margin));
}

bool in_range_or_same_room(const unit::unit_t& u, const unit::unit_t& v, int32_t room, room_range_t range)
{
    // A known room replaces the distance test entirely: v passes anywhere in that room and fails
    // outside it, however close. Only v's origin cell is looked up.
    if (!range.no_room && room != -1)
        return room_index_at(unit_floor(u), {v.x, v.z}) == room;
    return rects_overlap(grown(unit_rect(u), range.range), unit_rect(v));
}

bool can_see_target_in_cells(const unit::unit_t& actor, const unit::unit_t& target, int type, bool refine,
                             const offset_list_t& cells)
{
    return passes(actor, target, type, refine, cells);
}

bool can_see_target_in_range(const unit::unit_t& actor, const unit::unit_t& target, int type, bool refine,
                             const range_request_t& request, int variant)
{
    // The relation is tested first so that a refused target costs no cell list.
    if (!target_relation_ok(actor, target, type))
        return false;
    offset_list_t cells;
    unit_range_cells(cells, request, actor, variant, actor.dir, 0);
    return rect_in_view(actor, unit_rect(target), refine, cells);
}

bool can_target_unit_toward(const unit::unit_t& actor, const unit::unit_t& target, const info::skillinf_t& skill,
                            int direction)
{
    if (!target_relation_ok(actor, target, skill_relation_type(skill)))
        return false;
    offset_list_t view;
    unit_view_cells_toward(view, actor, direction);
    return rect_in_view(actor, unit_rect(target), skill.refines_targets(), view);
}

// Uses type 2, so a marked ally also counts; find_first_visible_foe uses type 5 and refuses marked
// units.
bool can_see_foe(const unit::unit_t& actor, const unit::unit_t& target)
{
    if (!target_relation_ok(actor, target, 2))
        return false;
    offset_list_t view;
    unit_view_cells(view, actor);
    return rect_in_view(actor, unit_rect(target), true, view);
}

bool can_target_unit(const unit::unit_t& actor, const unit::unit_t& target, const info::skillinf_t& skill)
{
    if (!target_relation_ok(actor, target, skill_relation_type(skill)))
        return false;
    offset_list_t view;
    unit_view_cells(view, actor);
    return rect_in_view(actor, unit_rect(target), skill.refines_targets(), view);
}

// Without a margin there is no distance limit, whereas a margin of 0 still demands that the
// rectangles overlap.
std::shared_ptr<unit::unit_t> find_first_targetable_unit(const unit::unit_t& actor, int type, bool refine,
                                                         const offset_list_t& view, std::optional<int32_t> margin)
{
    return first_unit(actor, [&](const unit::unit_t& u) {
        return passes(actor, u, type, refine, view) && (!margin || unit_near_unit(actor, u, *margin, false));
    });
}

std::shared_ptr<unit::unit_t> find_first_visible_foe(const unit::unit_t& actor)
{
    offset_list_t view;
    unit_view_cells(view, actor);
    return find_first_targetable_unit(actor, 5, true, view);
}

std::shared_ptr<unit::unit_t> find_first_foe_near(const unit::unit_t& actor, int32_t margin)
{
    offset_list_t view;
    unit_view_cells(view, actor);
    // The flag is read from the actor, but the links followed are those of the candidates.
    const bool follow = unit_link_flag(actor) == 1;
    return first_unit(actor, [&](const unit::unit_t& u) {
        return passes(actor, u, 8, true, view) && unit_near_unit(actor, u, margin, follow);
    });
}

std::shared_ptr<unit::unit_t> find_first_target_toward(const unit::unit_t& actor, int type, int direction)
{
    offset_list_t view;
    unit_view_cells_toward(view, actor, direction);
    return find_first_targetable_unit(actor, type, true, view);
}

std::shared_ptr<unit::unit_t> find_unit_at_cell(const unit::unit_t& actor, int type, bool refine,
                                                const offset_list_t& view, grid_point_t cell, int mode,
                                                std::optional<int32_t> margin)
{
    return first_unit(actor, [&](const unit::unit_t& u) {
        grid_rect_t r = unit_rect(u);
        // Mode 1 matches the cell against the linked unit's rectangle, yet the view and margin
        // tests below still use the candidate's own.
        if (mode == 1)
            linked_area(u, r);
        if (cell.x < r.x0 || cell.x >= r.x1 || cell.y < r.y0 || cell.y >= r.y1)
            return false;
        return passes(actor, u, type, refine, view) && (!margin || unit_near_unit(actor, u, *margin, false));
    });
}

std::shared_ptr<unit::unit_t> find_unit_at_cell_in_range(const unit::unit_t& actor, int type, bool refine,
                                                         const range_request_t& request, int variant,
                                                         grid_point_t cell, int mode, std::optional<int32_t> margin)
{
    offset_list_t view;
    unit_range_cells(view, request, actor, variant, actor.dir, 0);
    return find_unit_at_cell(actor, type, refine, view, cell, mode, margin);
}

} // namespace tovel::battle::logic
