// The movement parts of the motion records: the user's and the targets' small steps, the user's
// walk to its acting cell, its rush and return, a throw, warps out and in, a rise out of the
// field, a fall onto the target area, and the knock-back of targets with the pile-ups they cause.
// Track A carries the steps, warps, knock-backs, rushes and walks; the throw, rise and fall play
// on track B.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "battle_view/act/action_sequence.h"
#include "battle_view/act/part_bodies.h"
#include "battle_view/actor/creators.h"
#include "battle_view/hud/tokens.h"
#include "battle/logic/direction.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::UNIT_ID;
using stratum::grid_float_t;

// Widens the stride of a unit larger than one cell when the user faces diagonally; see
// step_lateral.
constexpr float cube_root_of_2 = 1.2599210498948732f;
constexpr float diagonal_factor = 0.70710677f;
// The single-effect records of a landing and of an arrival.
constexpr int32_t landing_singly = 41;
constexpr int32_t arrival_singly = 40;

// A direction 0-7, or none (any other value).
bool is_diagonal(int32_t direction)
{
    return direction >= 0 && direction < 8 && (direction & 1) != 0;
}

// Direction 1 gives 5 and 6 gives 2. Anything outside 0-7 gives -1, which becomes a huge value
// when cast to the unsigned facing and so counts as no direction in stay_without_direction.
int32_t opposite(int32_t direction)
{
    return direction >= 0 && direction < 8 ? (direction + 4) % 8 : -1;
}

// The end of a movement: the anchor plus the offset, never past t8, as a duration from `time`.
double movement_duration(double anchor, double offset, double time, const timing_t& t)
{
    const double end = std::min(anchor + offset, t.t8);
    // With an anchor of 2.0, an offset of 0.5, t8 at 2.2 and a start at 1.0 the result is 1.2. A
    // movement whose end lies before its start gets 0, and so does a NaN offset, because std::max
    // returns its first argument when the comparison fails; keep 0.0 first.
    return std::max(0.0, end - time);
}

float cell_axis(int32_t v)
{
    // INT32_MIN marks an unset coordinate. It turns into NaN here so that it can't pass for a
    // real, very distant cell.
    return v == INT32_MIN ? std::numeric_limits<float>::quiet_NaN() : float(v);
}

// ---- step_t

// A step without a direction has no way to go: it hops on its own cell instead of heading for an
// undefined point.
void stay_without_direction(Interface::step_args_t& args, const grid_float_t& centre)
{
    // The facing is unsigned, so a direction of -1 also lands in the range from 8 up. A target
    // that is already set wins.
    if (args.facing >= 8 && !args.target)
        args.target = std::make_pair(centre.x, centre.y);
}

struct step_target_t {
    const unit_t* unit = nullptr;
    int32_t direction = -1;
    std::optional<grid_float_t> point;
};

// The step command of one unit (the user or a target).
node_ptr unit_step(const step_t& part, interface_t& facade, const unit_t& unit, int32_t direction,
                   int32_t user_direction, double duration, const std::optional<grid_float_t>& point,
                   std::shared_ptr<Interface::warp_t> warp = nullptr)
{
    const int size = unit_size(unit);
    float factor = 1.0f;
    // The factor scales both hop heights and leaves the times alone: a unit of size 4 hops twice
    // as high as its part says. One of the three flag bits gives a small unit the height of a size
    // 2 unit, about 1.41.
    if (size > 1)
        factor = std::sqrt(float(size));
    else if (unit.flags & ((1u << 2) | (1u << 3) | (1u << 10)))
        factor = std::sqrt(2.0f);

    Interface::step_args_t args;
    const grid_float_t centre = stratum::grid_cell_centre(unit.rect_after);
    // The unset marker is tested first and passed on as it is, so that it doesn't go through the
    // floor and the cast back to an integer.
    args.origin[0] = unit.rect_after.x0 == INT32_MIN ? INT32_MIN : int32_t(std::floor(centre.x));
    args.origin[1] = unit.rect_after.y0 == INT32_MIN ? INT32_MIN : int32_t(std::floor(centre.y));
    // The floored origin can lose the fraction of a larger unit's centre, so the way back is given
    // as the exact centre.
    if (size > 1)
        args.back = Interface::return_point_t{centre.x, centre.y, -1};
    args.facing = uint32_t(direction);
    args.go_height = part.distance * factor;
    args.back_height = part.distance2 * factor;
    args.go_time = part.time_a;
    args.stay = duration;
    args.back_time = part.time_b;
    // With a spread of 0.5, a centre at x = 2 and a point at x = 6, the step goes to x = 4. A
    // spread of 0 stays at the centre and 1 reaches the point.
    if (point) {
        // A step toward a point goes the spread's share of the way from the unit's centre; the
        // point is absolute, so the diagonal fit (which undoes the longer diagonal stride of a
        // step by a distance) leaves it alone.
        args.target = std::make_pair(centre.x + part.spread * (point->x - centre.x),
                                     centre.y + part.spread * (point->y - centre.y));
    } else {
        args.distance = step_lateral(part, size, user_direction, direction);
        stay_without_direction(args, centre);
    }
    return facade.step(UNIT_ID(unit.unit), args, std::move(warp));
}

// The user's step and the targets' steps are all pushed on the same cursor, which is not moved on,
// so they start together and share one duration. The secondary pass adds nothing.
void emit_step(const step_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
               double time, timing_t& t, const motion_t&, bool secondary)
{
    if (secondary)
        return;
    interface_t& facade = *context.facade;
    // An end anchor other than 1, 2 or 3 falls back to t8, which is also the latest end
    // movement_duration allows.
    const double anchor = part.end_anchor == 1   ? t.t9 + t.t1
                          : part.end_anchor == 2 ? t.t6
                          : part.end_anchor == 3 ? t.t2
                                                 : t.t8;
    const double duration = movement_duration(anchor, part.end_offset, time, t);
    const int32_t user_direction = action.user.facing;
    const actor_choice_t choice = part.choice();
    if (choice.user)
        // The user's step carries the action's warp: it steps from where the warp put it.
        cursors.a
            ->push(unit_step(part, facade, action.user, user_direction, user_direction, duration, std::nullopt,
                             played_warp(action)))
            ->push(facade.view->wait_time(0.1));
    if (!choice.any_target())
        return;
    const int user_size = unit_size(action.user);
    for (const part_target_t& target : part_targets(action)) {
        if (!choice.takes_class(target_class(*target.unit)))
            continue;
        std::optional<grid_float_t> point;
        const int size = unit_size(*target.unit);
        // A target larger than the user aims at the user's centre moved back by half the size
        // difference on both axes: for sizes 1 and 3 the shift is 1.0. Other targets get no point
        // and step by distance.
        if (part.size_fit() && user_size < size) {
            const grid_float_t c = stratum::grid_cell_centre(action.user.rect_after);
            const float shift = float(size - user_size) * 0.5f;
            point = grid_float_t{c.x - shift, c.y - shift};
        }
        // The target faces against the user's direction, while the user's own direction is still
        // passed along because step_lateral uses it to widen large units' strides.
        cursors.a->push(unit_step(part, facade, *target.unit, opposite(user_direction), user_direction, duration,
                                  point));
    }
}

void prepare_step(const step_t&, execute_context_t&, const action_t&, double, timing_t& t)
{
    // Leaves a mark that the motion contains a step; no anchor is moved here.
    t.stepped = true;
}

// ---- user_move_t

double user_move_time(const action_t& action)
{
    const grid_float_t a = stratum::grid_cell_centre(action.user.rect_before);
    const grid_float_t b = stratum::grid_cell_centre(action.user.rect_after);
    const double d = std::hypot(double(b.x) - double(a.x), double(b.y) - double(a.y));
    // The walk takes 0.1 s per cell of straight distance: 3 cells across and 4 down make 5 cells
    // and 0.5 s. An unchanged cell gives 0, and a NaN distance fails the comparison and gives 0
    // too.
    return d > 0.0 ? d / 5.0 * 0.5 : 0.0;
}

// Makes room for the walk at the front of the action by moving the later anchors back by its time.
// It has to run before emit_user_move, which reads the moved anchors.
void prepare_user_move(const user_move_t&, execute_context_t&, const action_t& action, double, timing_t& t)
{
    const double d = user_move_time(action);
    // Without a walk the anchors stay as they are and no delay record is made.
    if (!(d > 0.0))
        return;
    t.t10 = d;
    // t5 keeps the old t0, so it must be copied before t0 is moved. With d = 0.5 and t0 = 0.2, t5
    // becomes 0.2 and t0 becomes 0.7.
    t.t5 = t.t0;
    t.t0 += d;
    t.t1 += d;
    t.t2 += d;
    t.t3 += d;
    t.t8 += d;
    auto delay = std::make_shared<timing_t::delay_t>();
    delay->lead_name = make_shared_u8string("READY", 5);
    delay->lead_kind = 3;
    delay->main_start = d;
    // t8 already includes d at this point, so the subtraction gives back the length from before
    // the shift: 2.0 moved to 2.5 yields a hold of 2.0.
    delay->hold = t.t8 - d;
    t.delay = std::move(delay);
}

void emit_user_move(const user_move_t& part, track_cursors& cursors, execute_context_t& context,
                    const action_t& action, double time, timing_t& t, const motion_t&, bool secondary)
{
    if (secondary)
        return;
    interface_t& facade = *context.facade;
    // End anchor 0 counts from the motion's zero point, so the offset alone sets the end. Values
    // outside 0-4 use t8.
    const double anchor = part.end_anchor == 0   ? 0.0
                          : part.end_anchor == 1 ? t.t0
                          : part.end_anchor == 2 ? t.t1
                          : part.end_anchor == 3 ? t.t6
                          : part.end_anchor == 4 ? t.t2
                                                 : t.t8;
    const double duration = movement_duration(anchor, part.end_offset, time, t);
    const UNIT_ID user = UNIT_ID(action.user.unit);
    if (action.user.is_player())
        cursors.a->push(facade.look_at_unit(user));
    // Units that move along with the user get the same cursor and duration, so they set off and
    // arrive with it. They go without the part's flag and lean, which are for the user.
    for (const auto& [serial, rects] : action.moves)
        cursors.a->push(facade.move2(UNIT_ID(serial), rects.second.x0, rects.second.y0, -1, duration, false, 0.0f));
    const node_ptr moved = cursors.a->push(facade.move2(user, action.user.rect_after.x0, action.user.rect_after.y0,
                                                        -1, duration, part.flag, part.lean));
    // Once the player's unit has arrived, the camera lets go of it and is pointed at the centre of
    // its new cell. Both commands hang on the user's own move, so they wait for that one.
    if (action.user.is_player()) {
        const grid_float_t c = stratum::grid_cell_centre(action.user.rect_after);
        moved->push(facade.view->release_look_target())
            ->push(facade.look_at_grid_point(c.x, c.y, std::numeric_limits<float>::quiet_NaN()));
    }
}

// ---- recipro_t, toss_t

void emit_recipro(const recipro_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                  double, timing_t&, const motion_t&, bool secondary)
{
    if (secondary)
        return;
    float x, y;
    // Mode 1 rushes at the centre of the acting area; any other mode starts from the corner cell
    // of the user's own area. The home cell passed along is the user's cell after the action in
    // both cases.
    if (part.mode == 1) {
        const grid_float_t c = stratum::grid_cell_centre(action.actor_rect);
        x = c.x;
        y = c.y;
    } else {
        x = cell_axis(action.user.rect_after.x0);
        y = cell_axis(action.user.rect_after.y0);
    }
    // A NaN offset means none. It has to be skipped, since adding it would turn the whole
    // coordinate into NaN.
    if (!std::isnan(part.offset_x))
        x += part.offset_x;
    if (!std::isnan(part.offset_y))
        y += part.offset_y;
    cursors.a->push(context.facade->recipro(UNIT_ID(action.user.unit), action.user.rect_after.x0,
                                            action.user.rect_after.y0, x, y, part.time1, part.time2, part.time3));
}

// The arguments are not in field order: arc3 goes before arc2.
void emit_toss(const toss_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action, double,
               timing_t&, const motion_t&, bool)
{
    // The arc's apex height, its stretch and its duration; the two spare values change nothing
    // the field's throw draws.
    cursors.b->push(context.facade->toss(UNIT_ID(action.user.unit), part.arc1, part.arc3, part.arc2));
}

// ---- warp_t, rise_t, fall_t

node_ptr singly_at(interface_t& facade, const node_ptr& node, int32_t id, const grid_rect_t& rect, uint32_t unit)
{
    // Returns the effect's node, so a caller can chain the next command behind it or drop the
    // result to end a branch.
    return node->push(facade.play_singly_effect(id, nullptr, UNIT_ID(unit), &rect));
}

// Sets the units carried along with a snapshot's unit down on their cells, one behind the other.
node_ptr place_moved_units(interface_t& facade, node_ptr node, const pre_unit_t& carrier)
{
    for (const auto& [unit, cell] : carrier.moved_units)
        node = node->push(Interface::make_move_to_cell_command(facade.view, UNIT_ID(unit), cell.x, cell.y));
    // With no carried units this is the node that came in, so callers can chain on it without a
    // check.
    return node;
}

// Mode 1 sends the targets out from their cells before the action, mode 2 brings them in on their
// cells after it, and other modes do nothing. Each target has its own chain from the same cursor,
// so several warp side by side.
void emit_warp(const warp_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action, double,
               timing_t&, const motion_t&, bool)
{
    interface_t& facade = *context.facade;
    if (part.mode != 1 && part.mode != 2)
        return;
    for (const unit_t* target : action.multi_hit_targets) {
        if (!target)
            continue;
        const UNIT_ID unit = UNIT_ID(target->unit);
        node_ptr node = cursors.a;
        if (part.mode == 1) {
            // Carried units are set down before the unit itself, and the launch comes last, so
            // that everything stands on its cell when the unit leaves.
            node = place_moved_units(facade, node, *target);
            node = node->push(Interface::make_move_to_cell_command(facade.view, unit, target->rect_before.x0,
                                                                   target->rect_before.y0));
            node = singly_at(facade, node, landing_singly, target->rect_before, target->unit);
            node->push(Interface::make_launch_command(facade.view, unit, 1.0));
        } else {
            // For the player's unit the camera is released and turned to the destination first,
            // ahead of the placement, so it already looks there when the unit comes down.
            if (target->is_player())
                node = node->push(facade.view->release_look_target())
                           ->push(facade.look_at_cell(target->rect_after, std::numeric_limits<float>::quiet_NaN()));
            node = place_moved_units(facade, node, *target);
            node = node->push(Interface::make_move_to_cell_command(facade.view, unit, target->rect_after.x0,
                                                                   target->rect_after.y0));
            node = node->push(Interface::make_subside_command(facade.view, unit, 1.0))
                       ->push(facade.view->wait_time(0.05));
            // Both effects wait for the subside and the short pause, and the arrival effect is
            // chained behind the landing one.
            node = singly_at(facade, node, landing_singly, target->rect_after, target->unit);
            singly_at(facade, node, arrival_singly, target->rect_after, target->unit);
        }
    }
}

void emit_rise(const rise_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action, double,
               timing_t&, const motion_t&, bool)
{
    interface_t& facade = *context.facade;
    // The carried units are placed ahead of the effect and the launch, so they are on their cells
    // before the user goes up.
    const node_ptr placed = place_moved_units(facade, cursors.b, action.user);
    const node_ptr node = singly_at(facade, placed, landing_singly, action.user.rect_after, action.user.unit);
    node->push(Interface::make_launch_command(facade.view, UNIT_ID(action.user.unit), part.time));
}

grid_float_t rect_middle(const grid_rect_t& r)
{
    auto middle = [](int32_t a, int32_t b) {
        // One unset edge makes the axis NaN. The edges become floats before they are added, which
        // avoids integer overflow; 2 and 5 give 3.5.
        return a == INT32_MIN || b == INT32_MIN ? std::numeric_limits<float>::quiet_NaN() : (float(a) + float(b)) * 0.5f;
    };
    return {middle(r.x0, r.x1), middle(r.y0, r.y1)};
}

// Everything here is one chain: the user is placed over the acting area, comes down, shows both
// effects, pauses, steps back to its own area and shows the landing effect again there.
void emit_fall(const fall_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action, double,
               timing_t&, const motion_t&, bool)
{
    interface_t& facade = *context.facade;
    const UNIT_ID user = UNIT_ID(action.user.unit);
    node_ptr node = place_moved_units(facade, cursors.b, action.user);
    grid_float_t a = rect_middle(action.actor_rect);
    grid_float_t b = rect_middle(action.user.rect_after);
    // A user with a kind record is positioned from half its size before the middle on both axes: a
    // middle of 3.0 and a size of 2 give 2.0. Without a record the middle itself is used.
    if (action.user.kind_record) {
        const float half = float(unit_size(action.user)) * 0.5f;
        a = {a.x - half, a.y - half};
        b = {b.x - half, b.y - half};
    }
    node = node->push(Interface::make_place_command(facade.view, user, a.x, a.y, 60.0f))
               ->push(Interface::make_subside_command(facade.view, user, part.sink_time))
               ->push(facade.view->wait_time(0.05));
    node = singly_at(facade, node, landing_singly, action.actor_rect, action.user.unit);
    node = singly_at(facade, node, arrival_singly, action.actor_rect, action.user.unit);
    node = node->push(facade.view->wait_time(part.pause))
               ->push(facade.step_back(user, b.x, b.y, uint32_t(action.user.facing), part.back_value, part.back_time));
    singly_at(facade, node, landing_singly, action.user.rect_after, action.user.unit);
}

// ---- blow_t

struct cell_t {
    // Doubles hold each 32-bit coordinate exactly, so the equality test is exact, and squaring
    // differences can't overflow as it could with integers.
    double x = 0.0, y = 0.0;
    bool operator==(const cell_t& o) const { return x == o.x && y == o.y; }
};

cell_t cell_of(const grid_rect_t& r)
{
    return {double(r.x0), double(r.y0)};
}

double squared(const cell_t& a, const cell_t& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

} // namespace

float step_lateral(const step_t& part, int size, int32_t user_direction, int32_t step_direction)
{
    float h = part.spread;
    // Only the amount grows with the size; the sign of the spread, and with it the way the step
    // goes, is kept. For size 2 a spread of 1 gives 2 + 1 - 1.5 = 1.5 and -1 gives -1.5. With the
    // user on a diagonal 1.5 becomes about 1.89.
    if (size > 1 && !part.keep_spread()) {
        h = std::copysign(float(size) + std::fabs(part.spread) - 1.5f, part.spread);
        if (is_diagonal(user_direction))
            h *= cube_root_of_2;
    }
    // This test looks at the step's direction, the one above at the user's. It applies to every
    // size and comes after the widening, so 1.89 shrinks to about 1.34.
    if (part.diagonal_fit() && is_diagonal(step_direction))
        h *= diagonal_factor;
    return h;
}

// From cell (0, 0) to (3, 4) is 5 cells, so 0.1 s per cell gives 0.5 s. The cube root flattens
// long flights: 8 cells then cost as much as 2. An unchanged cell costs nothing.
double blow_travel_time(const blow_t& part, const grid_rect_t& from, const grid_rect_t& to)
{
    double d = std::sqrt(squared(cell_of(from), cell_of(to)));
    if (part.cube_root)
        d = std::cbrt(d);
    return d * part.time_per_cell;
}

// A bump of 2 takes 0.1 s. Without a valid direction there is no bump to time and the result is 0.
double blow_bump_time(const blow_t& part, int32_t direction)
{
    return direction >= 0 && direction < 8 ? 0.05 * double(part.bump) : 0.0;
}

namespace {

// Works out when the units in each pile-up chain are hit and moves t3 and t8 back by the time each
// target adds. The results are written into the pile-up elements and their displacement and crash
// records, so this must run before emit_blow reads them.
void prepare_blow(const blow_t& part, execute_context_t&, const action_t& action, double, timing_t& t)
{
    const int32_t user_direction = action.user.facing;
    for (const part_target_t& target : part_targets(action)) {
        const pre_subject_t* subject = target.subject;
        if (!subject)
            continue;
        double acc = 0.0;
        grid_rect_t p = target.unit->rect_before;
        grid_rect_t q = target.unit->rect_after;
        const displacement_t* d = subject->displacement.get();
        // The rules record no blocked flag of their own: a unit is blocked when it kept its cell.
        auto blocked = [&] { return cell_of(p) == cell_of(q); };
        // The share of the pusher's path before it crashes at s, and the path's time; a blocked
        // pusher crashes after its bump.
        double share = 1.0, travel = 0.0;
        // The lambda captures p, q and d by reference and so describes the current pusher; the
        // loop below changes them to move on to the next one.
        auto crash_at = [&](const cell_t& s) {
            if (d && blocked()) {
                share = 1.0;
                travel = blow_bump_time(part, user_direction) + blow_travel_time(part, p, q);
                return;
            }
            const double a = squared(cell_of(p), s), b = squared(cell_of(q), s);
            // The share comes from squared distances: a path from x = 0 to 4 with the crash at 3
            // gives 9 / (9 + 1) = 0.9. When start, end and crash are one cell the sum is 0, and
            // 1.0 replaces the division by zero.
            share = a + b == 0.0 ? 1.0 : a / (a + b);
            travel = blow_travel_time(part, p, q);
        };
        // A target that neither pushed a unit nor has a displacement entry adds no time.
        if (!subject->pileup) {
            if (!d)
                continue;
            // The crash happened where the displacement entry ended.
            crash_at(cell_of(d->rect_after));
            acc = share * travel + part.settle;
        } else {
            // Each link is hit by the one before it, and acc carries the time along. With travel
            // 0.5, share 0.9 and settle 0.2 the first link starts at 0.45, its end is 0.45 + 0.2 -
            // 0.025 = 0.625, and the next link counts from 0.65.
            for (const pileup_t* e = subject->pileup.get(); e; e = e->pileup.get()) {
                crash_at(cell_of(e->rect_before));
                e->travel = travel;
                e->share = share;
                e->start = acc + travel * share;
                e->end = e->start + part.settle - 0.05 * travel;
                if (e->displacement)
                    e->displacement->start_offset = e->start;
                if (e->crash)
                    e->crash->start_offset = e->start;
                acc = e->start + part.settle;
                // The unit just hit becomes the pusher for the next link. This has to come after
                // crash_at and the writes above, which still need the old pusher's path.
                p = e->rect_before;
                q = e->rect_after;
                d = e->displacement.get();
            }
        }
        t.t3 += acc;
        t.t8 += acc;
    }
}

// A common form for a struck target and for a link of its pile-up chain, so that knock_back can
// handle both.
struct knock_unit_t {
    uint32_t unit = 0;
    int32_t recorded = -1;
    grid_rect_t before, after;
    bool has_entry = false;
    bool flagged = false;
};

// The direction goes in and out: a unit that changes cell sets it from its own path, and a blocked
// one, which has no path, bumps along the direction left by the unit before it. Callers must
// therefore go through a chain in order.
node_ptr knock_back(const blow_t& part, interface_t& facade, const node_ptr& cursor, const knock_unit_t& k,
                    const std::shared_ptr<void>& fade, int32_t& direction)
{
    const UNIT_ID unit = UNIT_ID(k.unit);
    // The fade hangs on the cursor beside the movement, and the token ties its course to the
    // callback that emit_blow places at the end.
    if (fade)
        cursor->push(Interface::make_fade_command(facade.view, unit, fade, Interface::timing_t{false},
                                                  Interface::timing_t{false}, 0, 0.0));
    const cell_t p = cell_of(k.before), q = cell_of(k.after);
    if (!(p == q))
        direction = logic::dir8_from_int_vector(k.after.x0 - k.before.x0, k.after.y0 - k.before.y0);
    const double i = blow_travel_time(part, k.before, k.after) + blow_bump_time(part, direction);
    // A unit without a displacement entry, or one that really changed cell, slides to its new
    // cell. What remains is a blocked unit, which bumps and returns. With -1 no recorded facing is
    // passed on.
    if (!k.has_entry || (!k.flagged && !(p == q)))
        return cursor->push(facade.move2(unit, k.after.x0, k.after.y0, part.keep_facing ? k.recorded : -1, i, false,
                                         0.0f));
    node_ptr node = cursor;
    if (part.keep_facing)
        node = node->push(facade.set_actor_direction(unit, uint32_t(k.recorded), false, false));
    return node->push(blow_knockback_step(part, facade, unit, k.after, direction, i));
}

void emit_blow(const blow_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action, double,
               timing_t&, const motion_t& motion, bool)
{
    interface_t& facade = *context.facade;
    // Starts as the user's facing, so a first target that is blocked bumps away along the blow.
    int32_t direction = action.user.facing;
    for (const part_target_t& target : part_targets(action)) {
        const unit_t& u = *target.unit;
        const pre_subject_t* subject = target.subject;
        std::shared_ptr<void> fade;
        // Dead units fade out unless the lowest option bit of the motion is set. An empty token
        // means no fade, and later steps test for that.
        if (u.dead && !(motion.options & 1))
            fade = Interface::make_token();
        const bool displaced = u.is_displaced();
        const int32_t recorded = subject ? subject->index : -1;
        std::vector<std::weak_ptr<const void>> ends;
        node_ptr last;
        // A target that kept its cell and has no displacement is just turned to its recorded
        // direction.
        if (!displaced && cell_of(u.rect_before) == cell_of(u.rect_after)) {
            last = cursors.a->push(facade.set_actor_direction(UNIT_ID(u.unit), uint32_t(recorded), false, false));
        } else {
            const knock_unit_t k{u.unit, recorded, u.rect_before, u.rect_after,
                                 subject && subject->displacement != nullptr, false};
            last = knock_back(part, facade, cursors.a, k, fade, direction);
        }
        ends.push_back(last);
        for (const pileup_t* e = subject ? subject->pileup.get() : nullptr; e; e = e->pileup.get()) {
            const knock_unit_t k{e->unit, e->index, e->rect_before, e->rect_after, e->displacement != nullptr, false};
            node_ptr node = cursors.a;
            // The link waits for the end time from prepare_blow, then plays the hit sound and
            // moves. An end of practically zero skips both the wait and the sound.
            if (e->end > std::numeric_limits<double>::epsilon())
                node = node->push(facade.view->wait_time(e->end))->push(facade.play_se("sb005", 1.0f));
            ends.push_back(knock_back(part, facade, node, k, fade, direction));
        }
        if (!fade)
            continue;
        // With a pile-up the fade's callback waits on track B for the last command of every unit
        // in the chain; otherwise it follows the target's own command. Half a second later the
        // token is signalled.
        const node_ptr end = subject && subject->pileup ? cursors.b->push(facade.view->waits_watch(ends)) : last;
        end->push(facade.view->wait_time(0.5))->push(facade.view->callback(fade));
    }
}

} // namespace

node_ptr blow_knockback_step(const blow_t& part, interface_t& facade, UNIT_ID unit, const grid_rect_t& after,
                             int32_t direction, double duration)
{
    // A blocked unit bumps toward where it was thrown by the knock-back's bump and comes back:
    // out in the knock-back's time, held until it settles, back in 0.1 seconds.
    Interface::step_args_t args;
    args.origin[0] = after.x0;
    args.origin[1] = after.y0;
    args.facing = uint32_t(direction);
    args.go_height = 2.0f;
    args.go_time = duration;
    // The stay includes the way out: with a duration of 0.1 and a settle of 0.2 it is 0.3.
    args.stay = duration + part.settle;
    args.back_time = 0.1;
    args.distance = part.bump;
    // Needs the facing and distance set above. With no direction the unit hops on its own cell,
    // which matches the zero time blow_bump_time gives.
    stay_without_direction(args, stratum::grid_cell_centre(after));
    return facade.step(unit, args, nullptr);
}

// Steps, user moves and knock-backs also register a prepare function, because they change the
// timing or leave values for their emit function. The other parts work from the record and the
// action alone.
void add_movement_part_bodies(part_body_table_t& table)
{
    table.prepare<step_t>(&prepare_step);
    table.emit<step_t>(&emit_step);
    table.prepare<user_move_t>(&prepare_user_move);
    table.emit<user_move_t>(&emit_user_move);
    table.emit<recipro_t>(&emit_recipro);
    table.emit<toss_t>(&emit_toss);
    table.emit<warp_t>(&emit_warp);
    table.emit<rise_t>(&emit_rise);
    table.emit<fall_t>(&emit_fall);
    table.prepare<blow_t>(&prepare_blow);
    table.emit<blow_t>(&emit_blow);
}

} // namespace tovel::battle::act
