/*
 * Works out and carries out the moves that effects cause: the walk, the dash and the exchange of
 * places. The walk is only planned, by trying it on the real units and putting them back, and its
 * result is left in the user's move plan. The dash and the swap move units at once and record the
 * new rectangles, facings and dash orders in the action. An anchored unit neither walks, dashes
 * nor swaps. Since the tests read live positions, the order of moving, testing and restoring
 * matters throughout.
 */
#include "battle/logic/movement_effects.h"

#include <algorithm>
#include <cstdlib>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/condition_records.h"
#include "battle/logic/direction.h"
#include "battle/logic/effect_quantities.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/names.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/formulas.h"
#include "data/passives.h"

namespace tovel::battle::logic {

namespace {

using stratum::grid_point_t;
using stratum::grid_rect_t;

// The key under which release_link_owner removes entries from the owner's condition map.
constexpr int32_t hug_condition = 0x24000007;

// The second grid coordinate, y, is the unit's z.
grid_point_t position_of(const unit::unit_t& u)
{
    return {u.x, u.z};
}

grid_point_t add(grid_point_t a, grid_point_t b)
{
    return {a.x + b.x, a.y + b.y};
}

grid_point_t sub(grid_point_t a, grid_point_t b)
{
    return {a.x - b.x, a.y - b.y};
}

// A diagonal step counts as one: from (2, 3) to (5, 4) the distance is 3.
int32_t chebyshev(grid_point_t a, grid_point_t b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// The walker's own step test: the player's, or that of the player's side.
int own_mode(const unit::unit_t& u)
{
    return u.is_player() ? 1 : 0;
}

// The refusal line of an anchored mover: its name and the effect's.
void refuse_anchored(act::action_t& order, const unit::unit_t& mover, const info::skillinf_t& effect)
{
    data::battle_message_t m = data::expand_text_tags(228, 0);
    unit::tagged_name(m, mover);
    data::replace_skill_tag(m, uint32_t(effect.id));
    tovel::shared_wstring line = make_shared_wstring(m.text);
    if (!line.empty())
        act::push_show_log<3>(order, line);
}

std::unique_ptr<act::dash_actor_t> dash_order(const unit::unit_t& u, int32_t facing, grid_point_t cell,
                                              bool follow)
{
    auto so = std::make_unique<act::dash_actor_t>();
    so->unit = uint32_t(u.serial);
    so->direction = facing;
    so->cell = cell;
    so->follow_camera = follow;
    so->actor_unit = uint32_t(u.serial);
    return so;
}

// The rectangle the order recorded for the unit when it was made, when a subject names it.
const grid_rect_t* recorded_rect(const act::action_t& order, uint32_t serial)
{
    // The result points into the order, so it is good only while that subject lives. If several
    // subjects name the unit, the last one in the map's order wins.
    const grid_rect_t* found = nullptr;
    for (const auto& [key, subject] : order.subjects)
        if (subject && subject->unit == serial)
            found = &subject->rect_before;
    return found;
}

void record_moved_unit(act::action_t& order, const unit::unit_t& u, const grid_rect_t& before)
{
    const uint32_t serial = uint32_t(u.serial);
    auto it = order.moves.find(serial);
    // The first record fixes where the unit came from, preferring the rectangle the order noted
    // over the one passed in. Later moves in the same action change just the second rectangle, so
    // the pair spans the whole way.
    if (it == order.moves.end()) {
        const grid_rect_t* recorded = recorded_rect(order, serial);
        it = order.moves.emplace(serial, std::make_pair(recorded ? *recorded : before, before)).first;
    }
    it->second.second = u.rect();
}

// The player's dash ended on other units: each one that shares its cell goes one cell back along
// the dash while the terrain lets it, and the scan starts over.
void push_back_stacked_units(act::action_t& order, system_t& battle, unit::unit_t& dasher, grid_point_t d)
{
    // The list holds shared pointers, so its units stay alive while they are pushed about.
    const std::vector<std::shared_ptr<unit::unit_t>> live = collect_live_units(battle);
    std::map<uint32_t, std::shared_ptr<unit::unit_t>> pushed;
    for (size_t i = 0; i < live.size();) {
        unit::unit_t& u = *live[i];
        bool stacked = false;
        if (&u != &dasher) {
            // A unit is stacked if it shares its cell with the dasher or with another live unit.
            // The second case catches a unit that was just pushed onto someone else.
            stacked = position_of(u) == position_of(dasher);
            for (const auto& other : live)
                stacked = stacked || (other.get() != &u && position_of(*other) == position_of(u));
        }
        if (stacked) {
            const grid_point_t back = sub(position_of(u), d);
            if (cell_test_at_offset(u, back, 2)) {
                const grid_rect_t before = u.rect();
                u.move_to(back.x, back.y);
                record_moved_unit(order, u, before);
                pushed[uint32_t(u.serial)] = live[i];
                // The push may have put this unit on the cell of one already passed, so the scan
                // begins again from the first.
                i = 0;
                continue;
            }
        }
        ++i;
    }
    // The orders wait until the pushing has ended: a unit pushed several times gets one order,
    // with its final cell.
    for (const auto& [serial, u] : pushed)
        order.suborders.push_back(dash_order(*u, u->dir, position_of(*u), false));
}

// Both units lifted off the floor for the placement tests, put back on every exit.
class lifted_pair_t {
public:
    // Both positions are taken in the initialiser list, before the body moves either unit away.
    lifted_pair_t(unit::unit_t& a, unit::unit_t& b) : a_(a), b_(b), pa_(position_of(a)), pb_(position_of(b))
    {
        a_.move_to(-100, -100);
        b_.move_to(-100, -100);
    }
    ~lifted_pair_t()
    {
        a_.move_to(pa_.x, pa_.y);
        b_.move_to(pb_.x, pb_.y);
    }
    lifted_pair_t(const lifted_pair_t&) = delete;
    lifted_pair_t& operator=(const lifted_pair_t&) = delete;

private:
    unit::unit_t& a_;
    unit::unit_t& b_;
    grid_point_t pa_;
    grid_point_t pb_;
};

bool placeable(unit::unit_t& u, grid_point_t at)
{
    if (!u.owner || !u.data)
        return false;
    return cell_enterable(*u.owner, at, u.data->id, u.size, u.data->kind, false, nullptr);
}

// One axis of the swap: {mover's new coordinate, other's new coordinate}.
std::pair<int32_t, int32_t> swap_axis(int32_t mover, int32_t lo, int32_t hi)
{
    // The other unit covers lo up to but not including hi. If it is one cell wide, the two simply
    // trade coordinates.
    if (hi - lo == 1)
        return {lo, mover};
    const int32_t last = hi - 1;
    // The mover goes to the far end and the other unit shifts over to start at the mover's old
    // cell. With lo = 5, hi = 7 and mover = 4 the result is {6, 4}: the other unit covers 4 and 5,
    // the mover stands on 6.
    if (mover < lo)
        return {last, mover};
    // The same from the upper side: with lo = 5, hi = 7 and mover = 7 the result is {5, 6}, so the
    // other unit covers 6 and 7.
    if (mover > last)
        return {lo, lo + 1};
    // The mover already lies within the other's span on this axis, so neither changes here.
    return {mover, lo};
}

} // namespace

// Ends the hold on a unit from the owner's side: the first end of the held unit's link leads to
// the owner, whose entries are removed. Without an owner or a matching entry no order is added.
void release_link_owner(act::action_t& order, unit::unit_t& held)
{
    auto owner = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_link_first(held));
    if (!owner)
        return;
    const data::condition_edit_t edit = data::remove_keyed_entries(owner->condition_map_mut(), hug_condition);
    if (!edit.changed)
        return;
    owner->invalidate_cache();
    // The snapshot from the edit gives the conditions as they were, and condition_ids reads them
    // after the removal, so the orders show the difference.
    emit_condition_change_orders(order, *owner, edit.snapshot, condition_ids(*owner), {}, 0, CL_TIMING(0));
}

bool unit_anchored(const unit::unit_t& u)
{
    // Anchored means that the unit owns a hug whose second end no longer refers to a living
    // object.
    return u.hug.owned != nullptr && u.hug.second.expired();
}

std::vector<std::shared_ptr<unit::unit_t>> collect_live_units(system_t& battle)
{
    std::vector<std::shared_ptr<unit::unit_t>> out;
    for (const auto& [serial, u] : battle.units)
        if (u && unit_alive(*u))
            out.push_back(u);
    return out;
}

std::shared_ptr<unit::unit_t> live_unit_at(system_t& battle, grid_point_t cell)
{
    // The whole rectangle counts, with exclusive upper edges, so a large unit is found from each
    // of its cells. If units overlap, the first in the map's order is returned.
    for (const auto& [serial, u] : battle.units) {
        if (!u || !unit_alive(*u))
            continue;
        const grid_rect_t r = u->rect();
        if (cell.x >= r.x0 && cell.x < r.x1 && cell.y >= r.y0 && cell.y < r.y1)
            return u;
    }
    return nullptr;
}

void restore_unit_positions(const unit_positions_t& positions)
{
    for (const auto& [u, at] : positions)
        if (u)
            u->move_to(at.x, at.y);
}

bool can_swap(const unit::unit_t& mover, const unit::unit_t& other)
{
    if (&mover == &other || unit_is_protected(other) || unit_anchored(mover) || unit_anchored(other))
        return false;
    if (!rect_adjacent(mover.rect(), other.rect()))
        return false;
    // swap_axis gives the mover one coordinate per axis, which describes a unit of one cell; the
    // other unit may be larger.
    return mover.data && mover.data->size == 1;
}

swap_places_t swap_destinations(unit::unit_t& mover, unit::unit_t& other)
{
    // The rectangle and both destinations must be worked out before lifted_pair_t moves the units
    // away, since they come from the live positions.
    const grid_rect_t t = other.rect();
    const auto [mx, ox] = swap_axis(mover.x, t.x0, t.x1);
    const auto [my, oy] = swap_axis(mover.z, t.y0, t.y1);
    swap_places_t out;
    out.mover_to = {mx, my};
    out.other_to = {ox, oy};
    // With both units away, neither blocks the cell the other is to take. The guard puts them back
    // when the function returns, so asking leaves the floor as it was.
    lifted_pair_t lifted(mover, other);
    out.fits = placeable(mover, out.mover_to) && placeable(other, out.other_to);
    return out;
}

int32_t swap_ai_test(unit::unit_t& user, unit::unit_t& target)
{
    // The destinations are worked out only for a pair that can_swap accepts. 0 means the swap fits
    // and 2 that it does not.
    return can_swap(user, target) && swap_destinations(user, target).fits ? 0 : 2;
}

bool walk_t::compute(snapshot_list_t&)
{
    if (!user || !user->unit || !system)
        return false;
    unit::unit_t& walker = *user->unit;
    if (unit_anchored(walker)) {
        refuse_anchored(*order, walker, *effect);
        return false;
    }
    const grid_point_t start = position_of(walker);
    const grid_point_t d = stratum::dir_offset(uint32_t(walker.dir));
    const int32_t n = effect->move_cells();

    // The first estimate goes forward by the walker's own step test and moves nobody.
    grid_point_t stop = start;
    for (int32_t i = 0; i < n; ++i) {
        if (!cell_test_at_offset(walker, add(stop, d), own_mode(walker)))
            break;
        stop = add(stop, d);
    }
    // The walk may not end on a live unit, so the stop goes back cell by cell, at the furthest to
    // the start.
    while (!(stop == start) && live_unit_at(*system, stop))
        stop = sub(stop, d);

    unit_positions_t party;
    for (const auto& [serial, u] : system->units)
        if (u && u->friendly_side() != 0)
            party.emplace(u, position_of(*u));
    // Every unit the trial moves stands where it stood afterwards, the walker included.
    unit_positions_t moved = party;
    // If the walker is already listed with the party, emplace keeps that entry, which holds the
    // same starting position.
    if (user->unit_ref)
        moved.emplace(user->unit_ref, start);

    // The second estimate really moves the walker, and friendly units in its way, because the step
    // test reads live positions. Every change made here is undone further down.
    for (int32_t i = 0; i < n; ++i) {
        const grid_point_t next = add(position_of(walker), d);
        if (cell_test_at_offset(walker, next, 3)) {
            walker.move_to(next.x, next.y);
            continue;
        }
        // Only the player's side trades places: a unit of another side would be left on the
        // walker's cell.
        const std::shared_ptr<unit::unit_t> blocker = live_unit_at(*system, next);
        if (!blocker || !party.count(blocker))
            break;
        const grid_point_t was = position_of(*blocker);
        // The blocker moves first so that the next cell is free when it is tested. Going from (4,
        // 5) to a friend on (5, 5), the friend goes to (4, 5) and the walker to (5, 5).
        blocker->move_to(walker.x, walker.z);
        if (cell_test_at_offset(walker, next, 3)) {
            walker.move_to(next.x, next.y);
            continue;
        }
        // The walker still cannot enter, so the blocker returns to its cell and the trial ends.
        blocker->move_to(was.x, was.y);
        break;
    }

    const int32_t planned = chebyshev(start, stop);
    const int32_t tried = chebyshev(start, position_of(walker));
    grid_point_t destination = stop;
    std::set<int32_t> displaced;
    std::map<int32_t, grid_point_t> displaced_cells;
    // Trading places is used only if it gets further. With planned 2 and tried 3 the trial's end
    // becomes the destination; with equal distances the plain walk stays and nobody is displaced.
    if (planned < tried) {
        destination = position_of(walker);
        for (const auto& [u, at] : party)
            if (!(position_of(*u) == at) && !u->is_player()) {
                // Only units that ended away from their starting cell are listed. The player is
                // left out even if it was moved.
                displaced.insert(u->serial);
                displaced_cells[u->serial] = position_of(*u);
            }
    }
    // This must come after the trial's end and the displaced cells are read, and before any
    // return, or the trial would remain on the floor.
    restore_unit_positions(moved);

    if (destination == start)
        return false;
    auto plan = std::make_shared<move_plan_t>();
    plan->steps = chebyshev(start, destination);
    plan->active = 1;
    plan->origin_x = start.x;
    plan->origin_y = start.y;
    plan->displaced = std::move(displaced);
    plan->displaced_cells = std::move(displaced_cells);
    // The units stand where they began; the plan alone carries the steps, the origin and the
    // friends to displace.
    user->move_plan = std::move(plan);
    return true;
}

// The result tells whether there are targets, not whether the dasher moved: a refused or blocked
// dash returns the same as a full one.
bool dash_t::compute(snapshot_list_t& targets)
{
    if (!user || !user->unit || !system)
        return !targets.empty();
    unit::unit_t& dasher = *user->unit;
    if (unit_anchored(dasher)) {
        refuse_anchored(*order, dasher, *effect);
        return !targets.empty();
    }
    const int32_t facing = dasher.dir;
    grid_point_t d = stratum::dir_offset(uint32_t(facing));
    int32_t n = effect->move_cells();
    // A negative count dashes backwards while the facing stays. INT32_MIN has no positive
    // counterpart in 32 bits, so it becomes INT32_MAX.
    if (n < 0) {
        d = {-d.x, -d.y};
        n = n == INT32_MIN ? INT32_MAX : -n;
    }
    const grid_rect_t began = order->user.rect_before;
    const int32_t w = dasher.rect().x1 - dasher.rect().x0;
    const int32_t h = dasher.rect().y1 - dasher.rect().y0;
    grid_point_t p = position_of(dasher);
    for (int32_t i = 0; i < n; ++i) {
        const grid_point_t q = add(p, d);
        // The dash stops short of the rectangle the order recorded for its user at the beginning.
        if (q.x >= began.x0 && q.x < began.x1 && q.y >= began.y0 && q.y < began.y1)
            break;
        if (!cell_test_at_offset(dasher, q, own_mode(dasher)))
            break;
        p = q;
        // Each cell entered is added to the trail as a rectangle of the dasher's full size; the
        // starting cell is not.
        system->trail.emplace_back(grid_rect_t{q.x, q.y, q.x + w, q.y + h}, 0);
    }
    if (p == position_of(dasher))
        return !targets.empty();
    dasher.move_to(p.x, p.y);
    dasher.dir = facing;
    order->user.rect_after = dasher.rect();
    if (effect->queues_dash())
        order->suborders.push_back(dash_order(dasher, facing, p, dasher.is_player()));
    settle_linked_unit_with(*order, dasher);
    // This runs after the dasher has its final cell, since the units to push are found by
    // comparing with that cell.
    if (dasher.is_player())
        push_back_stacked_units(*order, *system, dasher, d);
    return !targets.empty();
}

bool swap_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!user || !user->unit || !target.unit)
        return false;
    unit::unit_t& mover = *user->unit;
    unit::unit_t& other = *target.unit;
    if (!can_swap(mover, other) || target.excluded)
        return false;
    const swap_places_t places = swap_destinations(mover, other);
    if (!places.fits)
        return false;
    // The facing from centre to centre is taken before either unit moves; afterwards the vector
    // would start from the wrong places.
    int32_t facing = mover.dir;
    if (!effect->keeps_facing()) {
        const stratum::grid_float_t to = stratum::grid_cell_centre(other.rect());
        const stratum::grid_float_t from = stratum::grid_cell_centre(mover.rect());
        facing = dir8_from_vector(to.x - from.x, to.y - from.y);
    }
    if (!(places.mover_to == position_of(mover))) {
        mover.move_to(places.mover_to.x, places.mover_to.y);
        mover.dir = facing;
        // The mover's change goes into the order's user record, while the other unit's goes into
        // the subject below.
        order->user.facing = facing;
        order->user.rect_after = mover.rect();
        order->user.flag = true;
        if (effect->queues_dash())
            order->suborders.push_back(dash_order(mover, facing, places.mover_to, mover.is_player()));
        settle_linked_unit_with(*order, mover);
    }
    if (places.other_to == position_of(other))
        return true;
    // The hold on the other unit is released before it is moved, and only if it really changes its
    // cell.
    release_link_owner(*order, other);
    // Four of eight directions make a half turn, so the other unit ends up facing against the
    // mover's direction.
    other.dir = stratum::rotate_dir(uint32_t(facing), 4);
    other.move_to(places.other_to.x, places.other_to.y);
    subject.facing = other.dir;
    subject.rect_after = other.rect();
    return true;
}

} // namespace tovel::battle::logic
