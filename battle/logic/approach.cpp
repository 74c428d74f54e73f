/*
 * Lists the steps open to one unit, orders them and takes the first that passes, falling back on a
 * route when none does. approach_rect fills the list, count_threats marks each entry, and a
 * shuffle before a stable sort lets chance decide between otherwise equal steps. The chosen
 * direction goes to step_unit, which moves the unit and adds its order. route_step takes over when
 * the list yields nothing or the local search is off. enter_reserved_position works apart from
 * this: it moves the unit at once and ties the way back to the life of a guard.
 */
#include "battle/logic/approach.h"

#include <algorithm>

#include "battle/logic/ai_steps.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/range_floor_stratum.h"
#include "battle/logic/relations.h"
#include "battle/logic/room_shapes.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/step_routines.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/view_cells.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/battle_record.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

struct candidate_t {
    int32_t threat = 0;
    int32_t manhattan = 0;
    // The first sort key. In a corridor it holds the Manhattan distance as well, so there it
    // always equals the field above.
    int32_t chebyshev = 0;
    int32_t x = 0;
    int32_t y = 0;
    // -1 marks the entry for staying in place.
    int32_t dir = -1;
};

stratum::grid_rect_t moved_to(const unit::unit_t& u, int32_t x, int32_t y)
{
    // Keeps the footprint: a unit covering x 4 to 6 that is moved to 7 covers 7 to 9. The grid's y
    // is the unit's z.
    return {x, y, x + (u.x_end - u.x), y + (u.z_end - u.z)};
}

// The move test of one candidate, reporting a blocker under the direction.
bool can_enter(unit::unit_t& unit, int32_t occupancy, const stratum::grid_rect_t& r, int32_t d, blockers_t* blockers)
{
    if (!blockers)
        return rect_enterable(unit, occupancy, r, nullptr);
    // Set for each direction tested, blocked or not, so after a search it names the last one
    // tried.
    blockers->dir = d;
    blocker_t b{d, &blockers->by_dir};
    return rect_enterable(unit, occupancy, r, &b);
}

// Adds one to a candidate's threat for every other unit that could aim its skill at the unit
// standing there.
void count_threats(unit::unit_t& unit, std::vector<candidate_t>& list)
{
    system_t* battle = unit.owner;
    if (!battle)
        return;
    for (const auto& [serial, w] : battle->units) {
        if (!w || w.get() == &unit || w->foe_exempt())
            continue;
        // The relation is judged from the other unit's side, with the skill of its own attack. A
        // unit without such a skill threatens nobody.
        const info::skillinf_t* e = w->attack_record().skill;
        if (!e || !target_relation_ok(*w, unit, skill_relation_type(*e)))
            continue;
        // The view is built once for each unit and then tested against every candidate, the
        // staying entry included.
        offset_list_t view;
        unit_view_cells(view, *w);
        for (candidate_t& c : list)
            if (rect_in_view(*w, moved_to(unit, c.x, c.y), e->refines_targets(), view))
                ++c.threat;
    }
}

// A corridor blocker the unit could aim at from where it stands, facing d.
bool aimable_toward(unit::unit_t& unit, const info::skillinf_t& e, const stratum::grid_rect_t& r, int32_t d)
{
    // Only a cell whose floor would let the unit pass counts, so a wall is never taken for a
    // blocker.
    if (!rect_passable(unit_floor(unit), r) || !unit.owner)
        return false;
    // The unit covering the rectangle's first corner decides alone. Ends are exclusive: x 4 with
    // x_end 6 covers 4 and 5.
    for (const auto& [serial, w] : unit.owner->units)
        if (w && w.get() != &unit && w->x <= r.x0 && r.x0 < w->x_end && w->z <= r.y0 && r.y0 < w->z_end)
            return can_target_unit_toward(unit, *w, e, d);
    return false;
}

stratum::grid_rect_t cell_rect(const floor_cells_t& floor, int32_t cell)
{
    // On a floor 10 cells wide, index 23 gives column 3 and row 2, so the rectangle 3, 2, 4, 3.
    const int32_t w = floor.width();
    return {cell % w, cell / w, cell % w + 1, cell / w + 1};
}

// The route toward a target beyond the unit's room or along its corridor: the first cell outside
// rooms on the floor's path around idle units, else the next cell of the corridor stretch.
int32_t route_step(act::order_list_t& orders, unit::unit_t& unit, const approach_request_t& q,
                   const stratum::grid_rect_t& target)
{
    const floor_cells_t& floor = unit_floor(unit);
    const int32_t here = floor.index_of({unit.x, unit.z});
    const int32_t tc = floor.index_of({target.x0, target.y0});
    // Routes go around the units whose record marks them idle: the battle's cached cells of them.
    static const std::vector<int32_t> no_cells;
    const std::vector<int32_t>& blocked = unit.owner ? unit.owner->unit_cells() : no_cells;
    // Runs only for a unit in a room whose target lies outside that room; both cells must be on
    // the grid.
    if (q.room != -1 && here >= 0 && tc >= 0 && room_of_cell(floor, tc) != q.room) {
        for (const int32_t c : floor_path(floor, here, tc, blocked)) {
            if (c == here)
                continue;
            const floor_cell_t cell = floor.cell_at_index(c);
            if (cell.room != 0 || cell.kind == 1)
                continue;
            if (step_toward_rect(orders, unit, q.mode, q.no_stay, 0, cell_rect(floor, c)))
                return 1;
            // Only the first suitable cell is tried. If no step leads toward it, the corridor
            // stretch below gets its turn.
            break;
        }
    }
    if (here >= 0 && tc >= 0) {
        const corridor_stretch_t s = corridor_stretch(floor, here, tc, blocked);
        // A reversed stretch runs from the target's end, so the cell next to the unit is its last
        // one.
        const int32_t next = s.reversed ? s.last : s.first;
        if (s.found && next != -1 && step_toward_rect(orders, unit, q.mode, q.no_stay, 0, cell_rect(floor, next)))
            return 1;
    }
    // With another aim mode the unit does not walk straight at the target, and the caller gets 0.
    if (q.aim_mode == 0)
        return step_toward_rect(orders, unit, q.mode, q.no_stay, 0, target) ? 1 : 0;
    return 0;
}

} // namespace

int32_t approach_rect(act::order_list_t& orders, unit::unit_t& unit, const approach_request_t& q,
                      const stratum::grid_rect_t& target)
{
    // Cleared before anything else, so the caller reads false when the local search is skipped
    // too.
    if (q.aimable_out)
        *q.aimable_out = false;
    const int32_t occupancy = q.mode == 2 ? 3 : 0;
    if (q.local) {
        const stratum::grid_rect_t here = unit.rect();
        const bool in_room = q.room != -1;
        std::vector<candidate_t> list;
        if (q.no_stay == 0) {
            const int32_t m = rect_manhattan_distance(target, here);
            list.push_back({0, m, in_room ? rect_distance(target, here) : m, unit.x, unit.z, -1});
        }
        // The staying entry, if there is one, lies before this index. The shuffle leaves it in
        // front, so the stable sort lets staying win a full tie.
        const size_t first = list.size();
        const info::skillinf_t* aim = unit.attack_record().skill;
        const bool aiming = !in_room && q.no_stay == 1 && q.aim_mode == 1 && aim;
        bool any_aimable = false;
        // All eight directions in a room, but only 0, 2, 4 and 6 in a corridor.
        for (int32_t d = 0; d < 8; d += in_room ? 1 : 2) {
            const stratum::grid_point_t s = dir_step(d);
            const stratum::grid_rect_t r = moved_to(unit, unit.x + s.x, unit.z + s.y);
            if (!can_enter(unit, occupancy, r, d, q.blockers)) {
                if (aiming && aimable_toward(unit, *aim, r, d))
                    any_aimable = true;
                continue;
            }
            const int32_t m = rect_manhattan_distance(target, r);
            list.push_back({0, m, in_room ? rect_distance(target, r) : m, r.x0, r.y0, d});
        }
        if (any_aimable) {
            const int32_t d0 = rect_manhattan_distance(target, here);
            // Both sides are Manhattan distances here, since aiming happens only in corridors.
            // From distance 5, a step to 4 is kept and one to 5 or 6 is dropped.
            std::erase_if(list, [&](const candidate_t& c) { return c.chebyshev >= d0; });
            if (q.aimable_out)
                *q.aimable_out = true;
        }
        // A list of one or none needs no order and draws nothing from the generator.
        if (list.size() >= 2) {
            count_threats(unit, list);
            xorshift64_t& g = step_generator(unit);
            for (size_t i = first + 1; i < list.size(); ++i) {
                // Each entry swaps with one at or before its own place, never with the staying
                // entry.
                const size_t j = first + xorshift64_below(g, uint32_t(i - first + 1));
                if (j != i)
                    std::swap(list[i], list[j]);
            }
            const bool friendly = unit.friendly_side() != 0;
            std::stable_sort(list.begin(), list.end(), [&](const candidate_t& a, const candidate_t& b) {
                if (a.chebyshev != b.chebyshev)
                    return a.chebyshev < b.chebyshev;
                // At equal first keys, a step with threat 0 and Manhattan 5 beats one with threat
                // 2 and Manhattan 3 for a friendly unit; any other unit takes the nearer one.
                if (friendly)
                    return a.threat != b.threat ? a.threat < b.threat : a.manhattan < b.manhattan;
                return a.manhattan != b.manhattan ? a.manhattan < b.manhattan : a.threat < b.threat;
            });
        }
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit))
            get_ai(*npc).roam_goal = -1;
        for (const candidate_t& c : list) {
            // The entries behind the staying one are worse or equal, so the search ends here
            // without trying the route.
            if (c.dir == -1)
                return -1;
            // step_unit always answers true, so unit_can_step decides. A confused unit that ends
            // up staying still counts as having stepped.
            if (unit_can_step(unit, c.dir, occupancy) && step_unit(orders, unit, q.mode, 0, c.dir, false))
                return 1;
        }
    }
    return route_step(orders, unit, q, target);
}

int32_t approach_unit(act::order_list_t& orders, unit::unit_t& unit, const approach_request_t& request,
                      const unit::unit_t& target)
{
    return approach_rect(orders, unit, request, target.rect());
}

std::shared_ptr<void> enter_reserved_position(unit::unit_t& unit)
{
    if ((unit.hostile_side() & 2) == 0)
        return nullptr;
    data::battle_record_t* record = data::battle_record_if_exists();
    if (!record)
        return nullptr;
    const auto [first, last] = record->reserves.equal_range(3);
    for (auto it = first; it != last; ++it) {
        // Reserves of the same kind that name another serial are passed over; the first match ends
        // the search.
        const auto* place = dynamic_cast<const data::reserve_t<3>*>(it->second.get());
        if (!place || place->values[0] != unit.serial)
            continue;
        struct guard_t {
            // A weak reference, so the guard does not keep the unit alive and does nothing once
            // the unit is gone.
            std::weak_ptr<unit::object_t> unit;
            int32_t x;
            int32_t z;
        };
        // The guard must take the unit's position before the move below, or it would bring the
        // unit back to the reserved cell. The caller has to hold the result: dropping it runs the
        // deleter and undoes the move.
        auto guard = std::shared_ptr<guard_t>(new guard_t{unit.weak_from_this(), unit.x, unit.z}, [](guard_t* g) {
            if (const std::shared_ptr<unit::object_t> o = g->unit.lock())
                static_cast<unit::unit_t&>(*o).move_to(g->x, g->z);
            delete g;
        });
        unit.move_to(place->extra[0], place->extra[1]);
        return guard;
    }
    return nullptr;
}

} // namespace tovel::battle::logic
