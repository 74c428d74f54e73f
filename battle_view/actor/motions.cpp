// The actor motion nodes.
#include "battle_view/actor/motions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/effects.h"
#include "engine/core/core.h"
#include "puppet/general_nodes.h"
#include "puppet/puppet.h"
#include "puppet/services.h"

namespace tovel::Interface {

namespace {

// Moves an actor's body a little in each frame until the motion is over. A node's advance finds
// the actor and calls step, which adds the frame's time to a clock, works out a position from
// start, target and often a parabola, sets it and finishes at the end. Nodes that cannot know
// their start when built mark it with NaN and read it from the actor in their first step.
// Horizontal moves also share carry_time on the actor, through which time left over from one move
// goes into the next.
constexpr double pi = 3.141592653589793;
// Stands for "no yaw" and for "start not read yet". It has to be tested with isnan, since NaN does
// not compare equal even to itself.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

vec3 lerp(const vec3& a, const vec3& b, double f)
{
    return {float(a.x + (b.x - a.x) * f), float(a.y + (b.y - a.y) * f), float(a.z + (b.z - a.z) * f)};
}

// elapsed / duration, 1 when both are 0.
double ratio(double elapsed, double duration)
{
    // A duration of zero counts as done whatever time has passed, which also avoids a division by
    // zero.
    if (duration == 0.0)
        return 1.0;
    return elapsed / duration;
}

// The share of a move done (at most 1) raised to its pace's exponent; most moves go at an even
// pace (exponent 1), which needs no library call for the power.
double paced_share(double elapsed, double duration, double exponent)
{
    const double share = std::min(ratio(elapsed, duration), 1.0);
    return exponent == 1.0 ? share : std::pow(share, exponent);
}

// The curve is 0 at both ends and h at x1, so it can be added to a straight path without moving
// the path's ends. The unit of x is the caller's choice: seconds in stepback_t, a share of the way
// elsewhere.
parabola_t hop_through(double x1, double h, double x2)
{
    const double xs[3] = {0.0, x1, x2};
    const double ys[3] = {0.0, h, 0.0};
    return parabola_through(xs, ys);
}

void turn_if_known(actor_t& actor, float yaw)
{
    if (!std::isnan(yaw))
        actor.turn_to(yaw);
}

// A facing outside 0 to 7, such as -1, gives the step (0, 0) and so NaN, which turn_if_known
// ignores.
float facing_yaw(std::int32_t facing)
{
    std::int32_t dx = 0, dy = 0;
    direction_step(std::uint32_t(facing), dx, dy);
    return direction_to_yaw(dx, dy);
}

} // namespace

float direction_to_yaw(std::int32_t dx, std::int32_t dy)
{
    if (dx == 0 && dy == 0)
        return nan_f;
    // The quarter turn makes (0, -1) yaw 0 and (1, 0) yaw pi/2. Results lie above -pi/2 and go up
    // to 3 pi/2, so (-1, -1) gives -pi/4 and not 7 pi/4.
    return static_cast<float>(std::atan2(double(dy), double(dx)) + pi / 2);
}

void direction_step(std::uint32_t direction, std::int32_t& dx, std::int32_t& dy)
{
    static const std::int32_t steps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    // The index is unsigned, so a negative facing converted by the caller becomes a huge number
    // and fails this one test too.
    if (direction < 8) {
        dx = steps[direction][0];
        dy = steps[direction][1];
    } else {
        dx = dy = 0;
    }
}

void dust_puff(const vec3& position, float size)
{
    if (auto& burst = puppet::services().smoke_burst) {
        const float p[3] = {position.x, position.y, position.z};
        burst(p, size);
    }
}

template <class Base> bool advancing_t<Base>::advance(advancer::state_t& record)
{
    if (this->is_finished())
        return true;
    if (!always() && !record.running)
        return true;
    // The walks that advance a node hold it while it advances (the core's list and the puppet's
    // attached nodes both lock their entry first), and a step that finishes the node holds it
    // through its own finish: the node needs no hold of its own here.
    auto actor = this->current_actor();
    // A node whose actor is gone ends here, since no later step could move anything.
    if (!actor) {
        this->finish();
        return true;
    }
    step(*actor, record.advance_time);
    return true;
}

// The body of advance is visible only in this file, and the header declares these two instances
// extern. A node built on another base needs its own line here.
template class advancing_t<sustained_actor_command_t>;
template class advancing_t<sustained_move_actor_command_t>;

// The token is the node's count in its actor's moves, made at the start and dropped at the end
// (or as the node goes): a move a frame made and freed a shared block and a weak entry for it.
sustained_move_actor_command_t::~sustained_move_actor_command_t()
{
    if (token)
        drop_token(actor.lock().get());
}

void sustained_move_actor_command_t::take_token(actor_t& a)
{
    if (token)
        return;
    token = true;
    ++a.move_tokens;
}

// `ended` is the started actor (null when it is gone).
void sustained_move_actor_command_t::drop_token(actor_t* ended)
{
    if (!token)
        return;
    // The flag is cleared even when the actor is gone, so the destructor's call after a normal end
    // does not count the node out twice.
    token = false;
    if (ended && ended->move_tokens > 0)
        --ended->move_tokens;
}

// ---- horizontal moves

horizontal_move_t::horizontal_move_t(implement_t* view, UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y,
                                     double duration_, double exponent_)
    : advancing_t(view, unit, true), target_cell{cell_x, cell_y}, duration(duration_), exponent(exponent_)
{
    const vec3 w = cell_to_world(cell_x, cell_y);
    target = {w.x, 0.0f, w.z};
    boost_time = std::fabs(duration) * 0.5;
}

bool horizontal_move_t::advance(advancer::state_t& record)
{
    if (is_finished() || !record.running)
        return true;
    // started_actor is dereferenced only after the weak pointer shows that the actor still lives.
    // Before the start, or once the actor is gone, the general path looks for the actor or ends
    // the node.
    if (started && !actor.expired()) {
        step(*started_actor, record.advance_time);
        return true;
    }
    return advancing_t::advance(record);
}

void horizontal_move_t::on_start(actor_t& actor)
{
    take_token(actor);
    actor.set_marker_cell(target_cell[0], target_cell[1]);
    start = actor.field_position;
    // A negative duration is a rate: seconds for each 5 world units of ground distance. With -0.2
    // and 15 units to go, the move takes 0.2 * 15 / 5 = 0.6 seconds. This needs the start
    // position, so it cannot be worked out in the constructor.
    if (duration < 0.0) {
        const double dx = double(target.x) - start.x, dz = double(target.z) - start.z;
        duration = -duration * std::sqrt(dx * dx + dz * dz) / 5.0;
    }
    // The boost comes before the move's end: at most the last double below its duration (a
    // library call, needed only when the two halves do not come before it already).
    boost_time = std::max(duration - 0.1, duration * 0.5);
    if (!(boost_time < duration))
        boost_time = std::nextafter(duration, -DBL_MAX);
    if (actor.carry_time > 0.0) {
        const double carried = actor.carry_time;
        // The carried time is cleared before the step, because a step that ends the move stores a
        // new remainder there. At most a thirtieth of a second is used; anything above that is
        // dropped.
        actor.carry_time = 0.0;
        step(actor, std::min(carried, 1.0 / 30.0));
        if (view && view->core)
            view->core->set_repass();
    }
}

void horizontal_move_t::step(actor_t& actor, double dt)
{
    elapsed += dt;
    const double p = paced_share(elapsed, duration, exponent);
    // Starting from the current position keeps the height, so a motion that changes only the
    // height can run alongside this one.
    vec3 next = actor.field_position;
    next.x = start.x != target.x ? float(start.x + (target.x - start.x) * p) : start.x;
    next.z = start.z != target.z ? float(start.z + (target.z - start.z) * p) : start.z;
    actor.set_position(next);
    if (elapsed >= boost_time) {
        // The boost covers what is left of the move plus 0.2 seconds: at 0.52 of 0.6 that is 0.28.
        // Setting boost_time to infinity afterwards makes it happen once per move.
        if (view && view->core)
            view->core->boost_advance(std::max(0.0, duration - elapsed) + 0.2);
        boost_time = std::numeric_limits<double>::infinity();
    }
    if (elapsed - duration >= 0.0) {
        // The overshoot is stored before the finish, because a follow-up move started by the
        // finish reads it in on_start. A step reaching 0.61 of 0.6 seconds leaves 0.01, unless a
        // larger remainder is already there.
        actor.carry_time = std::max(actor.carry_time, elapsed - duration);
        finish_impl(false);
    }
}

void horizontal_move_t::on_end(actor_t* ended) { drop_token(ended); }

fly_t::fly_t(implement_t* view, UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y, double d)
    : horizontal_move_t(view, unit, cell_x, cell_y, std::max(d, 0.0), 1.0)
{
}

run_t::run_t(implement_t* view, UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y, double seconds_per_cell)
    : horizontal_move_t(view, unit, cell_x, cell_y, -std::max(seconds_per_cell, 0.0), 1.0)
{
}

void run_t::on_start(actor_t& actor)
{
    // The base start goes first because it turns the rate into real seconds, and the motion length
    // below is capped by that duration.
    horizontal_move_t::on_start(actor);
    puppet::puppet_t* body = actor.puppet();
    if (!body || !*body)
        return;
    puppet::implement_t& p = *body->get();
    const actor_state_motion_t entry = actor_state_motion_name(std::uint32_t(state));
    const bool direct_allowed = actor.record && (actor.record->flags & actor_flag_direct_run);
    // The motion is played directly only for actors flagged for it, when the player has no direct
    // motion already and the motion is shorter than 10 seconds. If it does not start, the passive
    // below is used instead.
    if (direct_allowed && (!p.player || !p.player->direct)) {
        const double length = p.motion_length(entry.name);
        if (length < 10.0) {
            const auto played = p.play_motion(entry.name, entry.face, entry.forced, false, std::min(length, duration));
            if (played.started) {
                actor.pending_motions.clear();
                return;
            }
        }
    }
    passive = p.add_passive(entry.name, {entry.face, entry.forced}, nullptr, state, false, false);
    actor.pending_motions.clear();
}

void run_t::on_end(actor_t* actor)
{
    // The run's passive is not dropped at once: it moves into a separate node in the core's list,
    // which holds it after this move has ended. Without a view or core, the reset below lets go of
    // it directly.
    if (passive && view && view->core) {
        auto releaser = std::make_shared<general::unsell_t>(0.1);
        releaser->held.push_back(std::move(passive));
        view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(releaser));
        core::own(view->core->owned(), releaser);
    }
    passive.reset();
    horizontal_move_t::on_end(actor);
}

// ---- vertical moves

launch_t::launch_t(implement_t* view, UNIT_ID unit, double speed) : advancing_t(view, unit, true)
{
    // The lower bound keeps the clock moving forward for a speed of zero or less, so the launch
    // can still reach its end.
    time_scale = std::max(speed, DBL_EPSILON);
    // This comes to about 0.155 seconds on the scaled clock, so a speed of 2 takes about 0.077
    // real seconds.
    duration = 0.1 * std::sqrt(60.0) / std::sqrt(25.0);
}

void launch_t::step(actor_t& actor, double dt)
{
    elapsed += time_scale * dt;
    const double p = paced_share(elapsed, duration, exponent);
    const float h = start_height == end_height ? start_height : float(start_height + (end_height - start_height) * p);
    actor.set_position({actor.field_position.x, h, actor.field_position.z});
    // A length that is no number ends the move at once, as a wait of such a length does.
    if (!(elapsed < duration))
        finish();
}

toss_t::toss_t(implement_t* view, UNIT_ID unit, float h, double stretch_, double duration_)
    : advancing_t(view, unit, true), duration(duration_), stretch(stretch_)
{
    // The loop leaves t0 at 1, so the curve is fitted at 1, 1.5 and 2 and none of the squares in
    // the system is zero. The heights there are 0, h and 0, which gives a = -4h, b = 12h and c =
    // -8h.
    t0 = 0.0;
    while (t0 == 0.0 || t0 + 0.5 == 0.0)
        t0 += 1.0;
    double m[12] = {t0 * t0, (t0 + 0.5) * (t0 + 0.5), (t0 + 1) * (t0 + 1), t0, t0 + 0.5, t0 + 1, 1, 1, 1, 0, h, 0};
    solve_toss_parabola(m);
    a = m[9];
    b = m[10];
    c = m[11];
}

void toss_t::step(actor_t& actor, double dt)
{
    elapsed += dt;
    const double u = std::min(ratio(elapsed, duration), 1.0);
    // The stretch sets how much of the curve is used: 1 ends back at height 0, 0.5 ends at the
    // top, and 2 runs on down to -8h.
    const double s = u * stretch + t0;
    const float h = float(a * s * s + b * s + c);
    actor.set_position({actor.field_position.x, std::isnan(h) ? actor.field_position.y : h, actor.field_position.z});
    // A toss toward no cell has no length: it ends at once instead of holding the presentation.
    if (!(elapsed < duration))
        finish();
}

fall_t::fall_t(implement_t* view, UNIT_ID unit, double scale, float floor)
    : advancing_t(view, unit, false), floor_height(floor), time_scale(std::max(scale, DBL_EPSILON))
{
}

void fall_t::step(actor_t& actor, double dt)
{
    accumulated += time_scale * dt;
    // Falling goes in fixed ticks, 120 per second of real time at any scale, so the path does not
    // depend on the frame rate. A frame of 1/60 second runs two ticks, and a remainder waits in
    // accumulated.
    const double tick = time_scale / 120.0;
    float h = actor.field_position.y;
    // A height or a speed that is no number never reaches the floor by falling: the unit lands at
    // once, as a move of no length ends at once, instead of holding the presentation for good.
    bool over = std::isnan(h) || std::isnan(accumulated);
    if (over)
        h = floor_height;
    while (!over && accumulated >= tick) {
        accumulated -= tick;
        // The speed is a drop per tick, not per second, which is why it is subtracted below
        // without a time factor. At scale 1 the first two ticks drop about 0.082 and 0.163.
        speed += tick * acceleration;
        h = float(h - speed);
        if (h <= floor_height) {
            h = floor_height;
            over = true;
            break;
        }
    }
    actor.set_position({actor.field_position.x, h, actor.field_position.z});
    // This runs after the position is set and before the finish, so a subclass still sees the step
    // that reaches the floor.
    height_changed(actor, h);
    if (over)
        finish();
}

void drop_t::height_changed(actor_t& actor, float height)
{
    // Acts once, on the first step at or below ground level, while the fall itself goes on to
    // -52.5. The landing pointer doubles as the "already done" mark; without a puppet it stays
    // empty and the next step tries again.
    if (!(height <= 0.0f) || landing)
        return;
    puppet::puppet_t* body = actor.puppet();
    if (!body || !*body)
        return;
    puppet::implement_t& p = *body->get();
    p.place_c = nan_f;
    landing = std::make_shared<int>(0);
    if (!p.pull_overrides)
        p.pull_overrides = std::make_unique<std::vector<std::weak_ptr<float>>>();
    // The int 0 reads as the float 0.0.
    p.pull_overrides->push_back(std::shared_ptr<float>(landing, reinterpret_cast<float*>(landing.get())));
    p.update_pull();
}

// ---- hops and steps

stepback_t::stepback_t(implement_t* view, UNIT_ID unit, float x, float y, float yaw, float h, double duration_)
    : advancing_t(view, unit, true), start{nan_f, nan_f, nan_f}, final_yaw(yaw),
      duration(std::max(duration_, DBL_EPSILON))
{
    const vec3 w = cell_to_world(x, y);
    target = {w.x, 0.0f, w.z};
    // This hop is measured in seconds, with its top at half the duration, so step passes it the
    // elapsed time and not a share. The duration's lower bound keeps the three points apart.
    hop = hop_through(duration / 2, h, duration);
}

void stepback_t::step(actor_t& actor, double dt)
{
    if (std::isnan(start.x)) {
        elapsed = 0.0;
        start = actor.field_position;
        const float dz = start.z - target.z, dx = start.x - target.x;
        // The yaw is taken along the line from the target back to the start, with z negated. When
        // both coincide there is no direction, and the actor keeps its facing.
        if (!(dz == 0.0f && dx == 0.0f))
            turn_if_known(actor, float(std::atan2(double(-dz), double(dx)) + pi / 2));
    }
    elapsed += dt;
    if (elapsed < duration) {
        vec3 p = lerp(start, target, elapsed / duration);
        p.y += hop.at(elapsed);
        actor.set_position(p);
        return;
    }
    actor.set_position(target);
    turn_if_known(actor, final_yaw);
    finish();
}

step_t::step_t(implement_t* view, UNIT_ID unit, float px, float py, float angle, std::optional<return_point_t> back,
               float h1, float h2, double t1, double t2, float distance, std::shared_ptr<warp_t> warp_,
               const float* explicit_target, double stay_)
    : advancing_t(view, unit, true), return_point(back), start{nan_f, nan_f, nan_f}, warp(std::move(warp_))
{
    float tx, ty;
    if (explicit_target) {
        tx = explicit_target[0];
        ty = explicit_target[1];
    } else {
        // Taking off a quarter turn undoes the offset that yaws carry: angle 0 leads to (px, py -
        // distance), and pi/2 to (px + distance, py).
        tx = float(px + distance * std::cos(double(angle) - pi / 2));
        ty = float(py + distance * std::sin(double(angle) - pi / 2));
    }
    target = cell_to_world(tx, ty);
    return_position = cell_to_world(px, py);
    // NaN asks for a default: practically no time for going and staying, 0.1 seconds for the
    // return, and three quarters of the outward height for the hop back, so 2 gives 1.5. The tiny
    // lower bounds prevent division by zero.
    go_time = std::isnan(t1) ? DBL_MIN : std::max(t1, DBL_MIN);
    back_time = std::isnan(t2) ? 0.1 : std::max(t2, DBL_MIN);
    stay = std::isnan(stay_) ? DBL_MIN : std::max(stay_, DBL_MIN);
    go_height = std::isnan(h1) ? 0.0f : std::max(h1, 0.0f);
    back_height = std::isnan(h2) ? 0.75f * go_height : std::max(h2, 0.0f);
    go_hop = hop_through(0.5, go_height, 1.0);
    back_hop = hop_through(0.5, back_height, 1.0);
}

void step_t::step(actor_t& actor, double dt)
{
    if (std::isnan(start.x)) {
        // The warp runs before the start is read, so the path begins wherever the actor stands
        // after it.
        if (warp)
            executor = warp->execute(actor);
        start = actor.field_position;
        // The target's height lies halfway between the actor's and that of the original return
        // position. It has to be set before a return point replaces that position.
        target.y = (start.y + return_position.y) * 0.5f;
        if (return_point)
            return_position = cell_to_world(return_point->x, return_point->y);
    }
    // The stay counts from the first step and includes the way out: with 0.5 to stay and 0.2 to
    // go, the actor waits 0.3 at the target. A stay shorter than the way out cuts it off, and the
    // return starts from the target.
    stay -= dt;
    if (stay > 0.0) {
        if (go_elapsed < go_time) {
            go_elapsed += dt;
            if (go_elapsed < go_time) {
                // The square root makes the step quick at first and slower later: after a quarter
                // of the time the actor is halfway, at the top of its hop.
                const double r = std::sqrt(go_elapsed / go_time);
                vec3 p = lerp(start, target, r);
                p.y += go_hop.at(r);
                actor.set_position(p);
            } else {
                actor.set_position(target);
            }
        }
        return;
    }
    back_elapsed += dt;
    if (back_elapsed < back_time) {
        const double u = back_elapsed / back_time;
        // This curve eases both ends of the return: at a quarter of the time it has covered about
        // 0.156 of the way. The hop still follows the plain share u.
        const double w = 3 * u * u - 2 * u * u * u;
        vec3 p = lerp(target, return_position, w);
        p.y += back_hop.at(u);
        actor.set_position(p);
        return;
    }
    actor.set_position(return_position);
    executor.reset();
    if (return_point && return_point->facing != -1)
        turn_if_known(actor, facing_yaw(return_point->facing));
    finish();
}

move2_t::move2_t(implement_t* view, UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y, std::int32_t facing,
                 double duration_, bool dust_, float h)
    : advancing_t(view, unit, true), start{nan_f, nan_f, nan_f}, duration(duration_), dust(dust_),
      facing_index(facing)
{
    const vec3 w = cell_to_world(cell_x, cell_y);
    target = {w.x, 0.0f, w.z};
    has_hop = h > 0.0f;
    hop = hop_through(0.5, h, 1.0);
}

void move2_t::step(actor_t& actor, double dt)
{
    if (face_at_start) {
        face_at_start = false;
        if (facing_index != -1)
            turn_if_known(actor, facing_yaw(facing_index));
    }
    if (std::isnan(start.x)) {
        start = actor.field_position;
        // A hopping move puffs once at takeoff and once at landing; a sliding one leaves a trail
        // of puffs instead.
        if (dust && has_hop)
            dust_puff(start, 6.0f);
    }
    elapsed += dt;
    if (elapsed < duration) {
        const double u = std::max(ratio(elapsed, duration), 0.0);
        vec3 p = lerp(start, target, u);
        if (has_hop) {
            p.y += hop.at(u);
        } else if (dust) {
            dust_timer += dt;
            // The timer starts at its limit, so the trail begins with the first step that takes
            // time. There is at most one puff a step, shrinking from 6 towards 1: a quarter of the
            // way along, its size is 3.5.
            if (dust_timer > 0.025) {
                dust_timer -= 0.025;
                dust_puff(p, float(6.0 - 5.0 * std::sqrt(u)));
            }
        }
        actor.set_position(p);
        return;
    }
    if (dust && has_hop)
        dust_puff(target, 6.0f);
    actor.set_position(target);
    // The facing is set again on arrival, in case something else turned the actor on the way.
    if (facing_index != -1)
        turn_if_known(actor, facing_yaw(facing_index));
    finish();
}

recipro_t::recipro_t(implement_t* view, UNIT_ID unit, std::int32_t home_x, std::int32_t home_y, float far_x,
                     float far_y, double go, double hold, double back)
    : advancing_t(view, unit, true), start{nan_f, nan_f, nan_f}, t1(go), t2(go + hold), t3(go + hold + back)
{
    far_point = cell_to_world(far_x, far_y);
    home_point = cell_to_world(home_x, home_y);
}

void recipro_t::step(actor_t& actor, double dt)
{
    if (std::isnan(start.x))
        start = actor.field_position;
    elapsed += dt;
    if (elapsed < t1) {
        phase = 1;
        actor.set_position(lerp(start, far_point, ratio(elapsed, t1)));
    } else if (elapsed < t2) {
        // The far point is set only on the first step of the hold, so the node does not overwrite
        // the position during the rest of it. A long frame may skip the hold, but the move still
        // ends at home.
        if (phase < 2) {
            phase = 2;
            actor.set_position(far_point);
        }
    } else if (elapsed < t3) {
        phase = 3;
        actor.set_position(lerp(far_point, home_point, t3 == t2 ? 1.0 : (elapsed - t2) / (t3 - t2)));
    } else {
        phase = 4;
        actor.set_position(home_point);
        finish();
    }
}

// ---- jump onto another actor

namespace {

// Returns null when there is no puppet or the index is outside the definition's names. Callers
// treat that as normal and do without the point.
std::unique_ptr<puppet::locater_t> locater_of(actor_t& actor, std::int32_t index)
{
    puppet::puppet_t* body = actor.puppet();
    if (!body || !*body || index < 0)
        return nullptr;
    puppet::implement_t& p = *body->get();
    if (!p.definition || std::size_t(index) >= p.definition->locater_names.size())
        return nullptr;
    return p.make_locater(p.definition->locater_names[std::size_t(index)]);
}

bool differs(const vec3& a, const float* b)
{
    return !(a.x == b[0]) || !(a.y == b[1]) || !(a.z == b[2]);
}

} // namespace

dynamic_t::dynamic_t(implement_t* view, UNIT_ID unit, const std::int32_t words_[3], UNIT_ID other_unit,
                     std::int32_t part, float h, double duration_)
    : advancing_t(view, unit, true), words{words_[0], words_[1], words_[2]}, duration(duration_), hop_height(h),
      start{nan_f, nan_f, nan_f}, target{nan_f, nan_f, nan_f}
{
    if (auto o = find_actor_by_unit(view, other_unit)) {
        other_locater = locater_of(*o, part);
        other = o;
    }
}

dynamic_t::~dynamic_t() = default;

void dynamic_t::refit()
{
    const double end = double(target.y) + offset.y;
    const double xs[3] = {0.0, 0.5, 1.0};
    // These are absolute heights, so step assigns the result and does not add it to the path. From
    // 0 to an end at 2 with a hop of 3, the curve passes 0, 5 and 2.
    const double ys[3] = {start.y, end + hop_height, end};
    hop = parabola_through(xs, ys);
}

void dynamic_t::on_start(actor_t& actor)
{
    own_locater = locater_of(actor, 0);
    start = actor.field_position;
    // Only a locater is followed while the jump runs. Without one the target is the other actor's
    // position at the start, or the jumper's own place if that actor is gone.
    if (other_locater) {
        const float* p = other_locater->position();
        target = {p[0], p[1], p[2]};
    } else if (auto o = other.lock()) {
        target = o->field_position;
    } else {
        target = start;
    }
    refit();
}

void dynamic_t::step(actor_t& actor, double dt)
{
    bool changed = false;
    if (other_locater) {
        const float* p = other_locater->position();
        if (differs(target, p)) {
            target = {p[0], p[1], p[2]};
            changed = true;
        }
    }
    if (own_locater) {
        const float* p = own_locater->position();
        // The offset leads from the actor's own locater to its field position, so at the end the
        // locater, not the origin, meets the target. With the locater 3 above the origin and a
        // target at 10, the actor ends at 7.
        const float next[3] = {actor.field_position.x - p[0], actor.field_position.y - p[1],
                               actor.field_position.z - p[2]};
        if (differs(offset, next)) {
            offset = {next[0], next[1], next[2]};
            changed = true;
        }
    }
    // The curve depends on the target's and the offset's heights, so it is fitted again before use
    // when either has moved; the elapsed time carries on.
    if (changed)
        refit();
    const vec3 end{target.x + offset.x, target.y + offset.y, target.z + offset.z};
    elapsed += dt;
    if (elapsed < duration) {
        const double u = std::min(ratio(elapsed, duration), 1.0);
        vec3 p = lerp(start, end, u);
        p.y = hop.at(u);
        actor.set_position(p);
        return;
    }
    actor.set_position(end);
    finish();
}

// ---- waits and height scale

unit_wait_t::unit_wait_t(implement_t* view, UNIT_ID unit, std::weak_ptr<void> watched_)
    : advancing_t(view, unit, false), watched(std::move(watched_))
{
}

bool unit_wait_t::advance(advancer::state_t&)
{
    // Neither the running flag nor an actor is needed here: the wait ends once the watched object
    // is gone, even in a paused step.
    if (!is_finished() && watched.expired()) {
        // The node holds itself through the finish, which may let go of its last other owner.
        const auto keep = shared_from_this();
        finish();
    }
    return true;
}

hiscale_t::hiscale_t(implement_t* view, UNIT_ID unit, std::weak_ptr<void> watched_, float height, float scale_)
    : advancing_t(view, unit, true), watched(std::move(watched_)), root_height(std::sqrt(height)), scale(scale_)
{
}

void hiscale_t::step(actor_t& actor, double)
{
    if (!watched.expired()) {
        // The scale grows with the square root of the height: at a quarter of the reference height
        // k is 0.5, so a scale of 3 gives 2. A reference height of zero applies the full scale at
        // once.
        const float k = root_height == 0.0f ? 1.0f : std::sqrt(actor.field_position.y) / root_height;
        const float s = scale == 1.0f ? 1.0f : 1.0f + (scale - 1.0f) * k;
        if (s != actor.scale_base) {
            actor.scale_base = s;
            actor.update_scale();
        }
        return;
    }
    // Once the watched object is gone the normal scale is restored before the node ends, since
    // nothing in this node would do it later.
    if (actor.scale_base != 1.0f) {
        actor.scale_base = 1.0f;
        actor.update_scale();
    }
    finish();
}

} // namespace tovel::Interface
