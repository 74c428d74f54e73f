/*
 * Picks one step for a unit by rating the possible steps and taking the first that can be made.
 * step_toward_rect is the core; the cell, roaming and escape routines turn their goal into a
 * one-cell rectangle and pass it on, while step_off_trail ranks its targets by their place in the
 * trail. Candidates are shuffled first and then sorted stably, so chance decides only between
 * equals. step_toward_rect clears the unit's roam goal, so a routine that chose an exit has to
 * store it again after the call.
 */
#include "battle/logic/step_routines.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "battle/logic/ai_steps.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

namespace {

// One candidate step. Sorting compares marked, chebyshev, manhattan and dist in that order,
// smaller first; dir is -1 for staying put.
struct step_rank_t {
    float dist;
    int32_t manhattan;
    int32_t chebyshev;
    int32_t marked;
    int32_t dir;
};

// Only npc units have a roam goal. For others this is null, and set_roam_goal does nothing.
int32_t* roam_goal_of(unit::unit_t& unit)
{
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit))
        return &get_ai(*npc).roam_goal;
    return nullptr;
}

void set_roam_goal(unit::unit_t& unit, int32_t goal)
{
    if (int32_t* g = roam_goal_of(unit))
        *g = goal;
}

float centre_distance(const stratum::grid_float_t& t, float ux, float uy)
{
    const double dx = double(t.x) - double(ux), dy = double(t.y) - double(uy);
    return float(std::sqrt(dx * dx + dy * dy));
}

stratum::grid_point_t cell_point(const floor_cells_t& floor, int32_t cell)
{
    // Cells are numbered row by row: on a floor 10 wide, cell 23 is (3, 2). The product is taken
    // in 64 bits so that it cannot overflow, and a cell off the floor gives the INT_MIN point.
    const int64_t count = int64_t(floor.width()) * floor.height();
    if (cell < 0 || cell >= count || floor.width() <= 0)
        return {INT_MIN, INT_MIN};
    return {cell % floor.width(), cell / floor.width()};
}

stratum::grid_rect_t one_cell(const stratum::grid_point_t& p)
{
    if (p.x == INT_MIN)
        return {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1};
    // The upper edges are exclusive: (3, 2) becomes {3, 2, 4, 3}.
    return {p.x, p.y, p.x + 1, p.y + 1};
}

} // namespace

bool step_toward_rect(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t no_stay,
                      int32_t avoid_marked, const stratum::grid_rect_t& target)
{
    const stratum::grid_float_t t = stratum::grid_cell_centre(target);
    const stratum::grid_rect_t here = unit.rect();
    const stratum::grid_float_t u = stratum::grid_cell_centre(here);
    const int32_t room = room_index_at(unit_floor(unit), {unit.x, unit.z});
    std::vector<step_rank_t> ranks;
    ranks.reserve(9);
    // Staying is entered first and left out of the shuffle, so it wins a full tie: a move must
    // rate strictly better to be tried before it.
    if (no_stay == 0) {
        const int32_t manhattan = rect_manhattan_distance(target, here);
        ranks.push_back({centre_distance(t, u.x, u.y), manhattan,
                         room != -1 ? rect_distance(target, here) : manhattan, 0, -1});
    }
    const size_t first_move = ranks.size();
    system_t* battle = unit.owner;
    const bool watch_marks =
        room != -1 && avoid_marked == 1 && battle && !battle->special_object_cells().empty();
    for (int d = 0; d < 8; ++d) {
        // Outside the rooms the odd, diagonal directions are left out, which is also why manhattan
        // stands in for chebyshev there.
        if (room == -1 && (d & 1))
            continue;
        const stratum::grid_point_t o = dir_step(d);
        const stratum::grid_rect_t r{here.x0 + o.x, here.y0 + o.y, here.x1 + o.x, here.y1 + o.y};
        const int32_t manhattan = rect_manhattan_distance(target, r);
        const int32_t chebyshev = room == -1 ? manhattan : rect_distance(target, r);
        const int32_t marked = watch_marks && battle->rect_hits_cell_set(r) ? 1 : 0;
        ranks.push_back({centre_distance(t, u.x + float(o.x), u.y + float(o.y)), manhattan, chebyshev, marked, d});
    }
    xorshift64_t& g = step_generator(unit);
    const size_t moves = ranks.size() - first_move;
    // Shuffles the moves alone, swapping each with itself or an earlier one. Eight moves take
    // seven draws, the four outside rooms take three.
    for (uint32_t i = 1; i < moves; ++i) {
        const uint32_t j = xorshift64_below(g, i + 1);
        if (j != i)
            std::swap(ranks[first_move + i], ranks[first_move + j]);
    }
    // An unmarked step goes before a marked one even if it leads away from the target. With the
    // target three cells straight ahead, the straight step leaves the centres 2 apart and a
    // diagonal about 2.24, so straight wins if the earlier keys tie.
    std::stable_sort(ranks.begin(), ranks.end(), [](const step_rank_t& a, const step_rank_t& b) {
        if (a.marked != b.marked)
            return a.marked < b.marked;
        if (a.chebyshev != b.chebyshev)
            return a.chebyshev < b.chebyshev;
        if (a.manhattan != b.manhattan)
            return a.manhattan < b.manhattan;
        return a.dist < b.dist;
    });
    set_roam_goal(unit, -1);
    for (const step_rank_t& r : ranks) {
        // Moves after this entry rate no better than staying, so the unit stays, and that counts
        // as success without an order. With no_stay set there is no such entry, and false means
        // that no step was possible.
        if (r.dir == -1)
            return true;
        // Mode 2 is tested as 3, under which companions are not asked to make way.
        if (unit_can_step(unit, r.dir, mode == 2 ? 3 : 0)) {
            step_unit(orders, unit, mode, avoid_marked, r.dir, false);
            return true;
        }
    }
    return false;
}

bool step_toward_cell(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t no_stay,
                      int32_t avoid_marked, const stratum::grid_point_t& cell)
{
    return step_toward_rect(orders, unit, mode, no_stay, avoid_marked, one_cell(cell));
}

int32_t step_off_trail(act::order_list_t& orders, unit::unit_t& unit, int32_t mode)
{
    const log_t& controller = get_controller(unit);
    // Returns before the roam goal is touched, so a unit without a trail keeps its goal.
    if (controller.trail.empty())
        return 0;
    const std::deque<int32_t> trail = controller.trail;
    set_roam_goal(unit, -1);
    std::vector<step_target_t> targets = shuffled_step_targets(unit);
    auto position = [&](const step_target_t& t) {
        const auto it = std::find(trail.begin(), trail.end(), t.cell);
        // Cells not on the trail get its length, the highest value, and so come first. With trail
        // {5, 8, 9}, the targets 5, 9 and 4 rate 0, 2 and 3 and are tried as 4, 9, 5.
        return it == trail.end() ? trail.size() : size_t(it - trail.begin());
    };
    std::stable_sort(targets.begin(), targets.end(),
                     [&](const step_target_t& a, const step_target_t& b) { return position(a) > position(b); });
    return try_steps(orders, unit, mode, 0, targets, mode == 2 ? 3 : 0) != 0 ? 1 : -1;
}

bool roam_to_exit(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t room)
{
    const floor_cells_t& floor = unit_floor(unit);
    std::vector<int32_t> exits = floor.room_exits(room);
    if (exits.empty())
        return false;
    int32_t* goal = roam_goal_of(unit);
    int32_t chosen = goal ? *goal : -1;
    // A goal is kept from call to call while it is an exit of this room; one left over from
    // another room is replaced.
    if (chosen != -1 && std::find(exits.begin(), exits.end(), chosen) == exits.end())
        chosen = -1;
    if (chosen == -1) {
        xorshift64_t& g = step_generator(unit);
        auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
        const std::deque<int32_t> recent = npc ? get_ai(*npc).recent_exits : std::deque<int32_t>{};
        if (recent.empty()) {
            chosen = exits[xorshift64_below(g, uint32_t(exits.size()))];
        } else {
            std::vector<int> shuffled(exits.begin(), exits.end());
            shuffle_ints_xorshift64(g, shuffled);
            // An exit missing from the list counts as oldest: with recent {12, 30} and exits 12,
            // 30 and 47, the ages are 0, 1 and 2, and 47 is chosen.
            auto age = [&](int32_t cell) {
                const auto it = std::find(recent.begin(), recent.end(), cell);
                return it == recent.end() ? recent.size() : size_t(it - recent.begin());
            };
            chosen = shuffled.front();
            // The strict comparison keeps the first of equal age, which the shuffle has made
            // random.
            for (int32_t cell : shuffled)
                if (age(cell) > age(chosen))
                    chosen = cell;
        }
    }
    set_roam_goal(unit, chosen);
    const bool stepped = step_toward_rect(orders, unit, mode, 0, 1, one_cell(cell_point(floor, chosen)));
    // step_toward_rect has reset the goal to -1; without this the next call would choose an exit
    // anew.
    set_roam_goal(unit, chosen);
    return stepped;
}

bool escape_by_exit(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t room,
                    const unit::unit_t& threat)
{
    const floor_cells_t& floor = unit_floor(unit);
    const std::vector<int32_t> exits = floor.room_exits(room);
    if (exits.empty())
        return false;
    const stratum::grid_float_t u = stratum::grid_cell_centre(unit.rect());
    const stratum::grid_float_t t = stratum::grid_cell_centre(threat.rect());
    float best = FLT_MAX;
    int32_t chosen = -1;
    for (int32_t cell : exits) {
        const stratum::grid_point_t p = cell_point(floor, cell);
        // An unset point becomes NaN, which fails both comparisons below, so that exit is never
        // chosen.
        const float x = p.x == INT_MIN ? NAN : float(p.x), y = p.y == INT_MIN ? NAN : float(p.y);
        const float du = (u.x - x) * (u.x - x) + (u.y - y) * (u.y - y);
        const float dt = (t.x - x) * (t.x - x) + (t.y - y) * (t.y - y);
        // The exit must be strictly nearer to the unit than to the threat, and the nearest such
        // exit wins. Squared distances are enough for comparing: 4 against 9 qualifies, 4 against
        // 4 does not.
        if (dt > du && du < best) {
            best = du;
            chosen = cell;
        }
    }
    if (chosen == -1)
        return false;
    // Unlike roaming, an escape does not avoid marked cells.
    const bool stepped = step_toward_rect(orders, unit, mode, 0, 0, one_cell(cell_point(floor, chosen)));
    set_roam_goal(unit, chosen);
    return stepped;
}

} // namespace tovel::battle::logic
