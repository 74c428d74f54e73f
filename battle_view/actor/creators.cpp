// The creators of the actor commands, and the routines beside them (the dust burst, the toss
// parabola).
#include "battle_view/actor/creators.h"
#include "battle_view/hud/waits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "battle_view/actor/effects.h"
#include "battle_view/actor/fades.h"
#include "battle_view/actor/hug.h"
#include "battle/floor/grid_types.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"
#include "foundation/platform/random.h"
#include "puppet/general_nodes.h"
#include "puppet/puppet.h"
#include "puppet/services.h"

namespace tovel::Interface {

namespace {

// Marks a value that is not given. The cell commands pass it to place_at in place of a coordinate,
// and make_step_node passes it as the angle when the facing is not one of the eight directions.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// Places the actor at a world point of (x, z), keeping or replacing its height.
void place_at(actor_t& actor, float x, float y, std::int32_t cell_x, std::int32_t cell_y, const float* height)
{
    // The NaN test comes after the conversion and before any write, so a point that does not
    // convert changes neither the marker cell nor the position.
    const vec3 w = cell_to_world(x, y);
    if (std::isnan(w.x) || std::isnan(w.z))
        return;
    actor.set_marker_cell(cell_x, cell_y);
    // A null height keeps the height the actor has when the command runs, not the one it had when
    // the command was made.
    const float h = height ? *height : actor.field_position.y;
    actor.set_position({w.x, h, w.z});
}

// Gives the grid index of one coordinate by passing it as x and reading x back. NaN is caught
// first, because converting it to an integer is undefined in C++, and becomes INT_MIN, the same
// no-coordinate value that the cell commands take.
std::int32_t rounded_cell(float v)
{
    if (std::isnan(v))
        return INT_MIN;
    return stratum::float_to_grid_point(v, 0.0f).x;
}

} // namespace

// ---- field commands

node_ptr make_add_actor_command(implement_t* view, std::shared_ptr<actor_init_t> init)
{
    // The closure shares ownership of init, so the data lives until the command is destroyed,
    // however late the sequence reaches it. The view is a plain pointer and is tested when the
    // command runs.
    return on_field(view, arg_list("add_actor", "init", init), [view, init]() {
        if (view)
            view->add_actor(init);
    });
}

node_ptr make_remove_actor_command(implement_t* view, UNIT_ID unit)
{
    return on_field(view, arg_list("remove_actor", "unit", unit_arg(unit)), [view, unit]() {
        if (view)
            view->erase_actor(unit);
    });
}

node_ptr make_preload_command(implement_t* view, std::vector<std::int32_t> ids)
{
    return on_field(view, arg_list("preload", "ids", ids), [view, ids]() {
        if (view)
            view->preload_actor_puppets(ids);
    });
}

// Runs as a field command and looks the actor up itself, after the record. An unknown info id
// therefore ends the command before any actor is touched.
node_ptr make_accessory_command(implement_t* view, UNIT_ID unit, std::uint32_t slot, std::int32_t info_id)
{
    return on_field(view, arg_list("accessory", "unit slot info", unit_arg(unit), slot, info_id),
                    [view, unit, slot, info_id]() {
                        const actorinf_t* record = find_actorinf(info_id);
                        if (!record)
                            return;
                        // The lookup happens at run time, so an actor added by an earlier command
                        // of the same sequence can be found here.
                        auto actor = find_actor_by_unit(view, unit);
                        // Three separate things may be absent: the actor, its puppet wrapper, and
                        // the puppet inside the wrapper. The last test is needed because the
                        // wrapper can exist while empty, and get() is dereferenced next.
                        if (!actor || !actor->puppet() || !*actor->puppet())
                            return;
                        actor->puppet()->get()->set_accessory(slot, make_actor_model_path(*record),
                                                              (record->flags & actor_flag_accessory_mode) != 0);
                    });
}

// ---- actor commands

node_ptr make_keep_with_actor_command(implement_t* view, UNIT_ID unit, std::shared_ptr<void> object)
{
    // The actor becomes a co-owner of the object, which then lives at least as long as its entry
    // in attachments. A null object adds no entry.
    return on_actor(view, unit, arg_list("keep_with_actor", "object", object), [object](actor_t& actor) {
        if (object)
            actor.attachments.push_back(object);
    });
}

node_ptr make_fade_in_out_command(implement_t* view, UNIT_ID unit, bool show, bool instant)
{
    return on_actor(view, unit, arg_list("fade_in_out", "show instant", show, instant),
                    [show, instant](actor_t& actor) { actor.fade_in_out(show, instant); });
}

node_ptr make_body_command(implement_t* view, UNIT_ID unit, std::int32_t info_id, float scale, float opacity,
                           std::int32_t marker_kind)
{
    return on_actor(view, unit, arg_list("body", "info scale opacity marker", info_id, scale, opacity, marker_kind),
                    [=](actor_t& actor) { actor.change_body(info_id, scale, opacity, marker_kind); });
}

node_ptr make_scale_command(implement_t* view, UNIT_ID unit, float target, double time)
{
    return on_actor(view, unit, arg_list("scale", "target time", target, time), [target, time](actor_t& actor) {
        // A positive time hands the change to the actor's timed scaling. Zero, negative or NaN
        // times set the base scale at once: from 1.0 to a target of 1.5, scale_base becomes 1.5
        // and update_scale applies it. When the base already equals the target, nothing is
        // recomputed.
        if (time > 0.0) {
            actor.scale(target, time);
        } else if (!(actor.scale_base == target)) {
            actor.scale_base = target;
            actor.update_scale();
        }
    });
}

node_ptr make_dust_command(implement_t* view, UNIT_ID unit, std::int32_t size)
{
    // The burst uses the actor's field position at the moment the command runs, so moves made
    // earlier in the sequence count.
    return on_actor(view, unit, arg_list("dust", "size", size),
                    [size](actor_t& actor) { dust_burst(actor.field_position, size); });
}

node_ptr make_time_alpha_command(implement_t* view, UNIT_ID unit, double a, double b, double c, double d)
{
    return on_actor(view, unit, arg_list("time_alpha", "a b c d", a, b, c, d),
                    [=](actor_t& actor) { actor.time_alpha(a, b, c, d); });
}

// The actor itself is not used by the closure. Going through on_actor makes its existence a
// condition: if the unit has no actor when the command runs, no swap node is made.
node_ptr make_swap_command(implement_t* view, UNIT_ID unit, bool appear, const float point[2],
                           std::weak_ptr<driver::node_t> wait_for, double duration)
{
    // The point is copied now because the caller's array need not outlive this call, while the
    // closure runs later.
    const float p[2] = {point[0], point[1]};
    return on_actor(view, unit,
                    arg_list("swap", "appear x y wait_for duration", appear, p[0], p[1], wait_for, duration),
                    [view, unit, appear, px = p[0], py = p[1], wait_for, duration](actor_t&) {
                        // The centre lies 0.2 below the end point's y value, with the same x: a
                        // point of (3, 5) gives a centre of (3, 4.8).
                        const float centre[2] = {px, py - 0.2f};
                        const float end[2] = {px, py};
                        // The swap node goes to a driver of the view and not into the sequence.
                        // This command finishes in its own frame, so the commands after it do not
                        // wait for the swap.
                        auto node =
                            driver::make_node<swap_t>(view, unit, appear, centre, end, wait_for, duration);
                        if (view && view->drivers[1])
                            view->drivers[1]->push(node);
                    });
}

node_ptr make_hug_by_command(implement_t* view, UNIT_ID unit, UNIT_ID holder, bool skip_lift)
{
    // Both units are looked up when the command runs. If either has no actor by then, nothing
    // happens.
    return on_actor(view, unit, arg_list("hug_by", "holder skip_lift", unit_arg(holder), skip_lift),
                    [view, holder, skip_lift](actor_t& actor) {
                        if (auto h = find_actor_by_unit(view, holder))
                            actor.hug_by(h, skip_lift);
                    });
}

node_ptr make_end_hug_command(implement_t* view, UNIT_ID unit)
{
    return on_actor(view, unit, arg_list("end_hug", ""), [](actor_t& actor) {
        // The hug is held weakly by the actor, so one that has already gone away is skipped. The
        // lock keeps it alive during release.
        if (auto h = actor.hug.lock())
            h->release(false);
    });
}

node_ptr make_hug_at_once_command(implement_t* view, UNIT_ID unit, UNIT_ID holder)
{
    return on_actor(view, unit, arg_list("hug_at_once", "holder", unit_arg(holder)), [view, holder](actor_t& actor) {
        if (auto h = find_actor_by_unit(view, holder))
            actor.hug_by_at_once(h);
    });
}

node_ptr make_unfade_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner, timing_t in, timing_t out,
                             std::int32_t mode)
{
    return on_actor(view, unit, arg_list("unfade", "owner in out mode", owner, in, out, mode),
                    [owner, in, out, mode](actor_t& actor) { actor.unfade(owner, in, out, mode); });
}

node_ptr make_fade_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner, timing_t in, timing_t out,
                           std::int32_t mode, double target)
{
    return on_actor(view, unit, arg_list("fade", "owner in out mode target", owner, in, out, mode, target),
                    [view, owner, in, out, mode, target](actor_t& actor) {
                        // An owner that died between making and running the command cancels the
                        // fade, before a fader is created for it.
                        if (owner.expired())
                            return;
                        // An actor has one fader, made on its first fade and shared by later ones.
                        // It is registered for advancing just at that point, so later fades add
                        // entries to it without registering it again.
                        if (!actor.fader) {
                            actor.fader = std::make_shared<actor_t::fader_t>(actor);
                            if (view && view->core)
                                view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(actor.fader));
                        }
                        actor.fader->push(owner, mode, true, in, out, target);
                    });
}

// A preset of make_fade_command with mode -1 and target 0.0, so the same owner check applies and
// it is logged as a fade. The in timing is built from the number 0.0, the out timing from a bool
// that is true when the fade is not gradual.
node_ptr make_timed_color_fade_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner, bool gradual)
{
    return make_fade_command(view, unit, std::move(owner), timing_t{0.0}, timing_t{!gradual}, -1, 0.0);
}

// The callable is held weakly, so the caller must keep it alive until the command runs; otherwise
// the command does nothing. The actor is not passed on, but the unit must have one for the call to
// happen.
node_ptr make_weak_actor_command(implement_t* view, UNIT_ID unit, std::weak_ptr<std::function<void()>> callable)
{
    return on_actor(view, unit, arg_list("weak_actor", "callable", callable), [callable](actor_t&) {
        // The lock holds the function for the whole call, even if the call drops the caller's last
        // reference. The second test skips an empty function, which would throw when called.
        if (const auto run = callable.lock(); run && *run)
            (*run)();
    });
}

node_ptr make_state_passive_command(implement_t* view, UNIT_ID unit, std::int32_t state, bool on, bool restart)
{
    return on_actor(view, unit, arg_list("state_passive", "state on restart", state, on, restart),
                    [=](actor_t& actor) { actor.set_state_motion(state, on, restart); });
}

node_ptr make_direction_command(implement_t* view, UNIT_ID unit, std::uint32_t direction, bool bias, bool snap)
{
    return on_actor(view, unit, arg_list("direction", "direction bias snap", direction, bias, snap),
                    [view, direction, bias, snap](actor_t& actor) {
                        puppet::puppet_t* body = actor.puppet();
                        // Stays null when the actor has no loaded puppet. The actor's own facing
                        // fields are still written below.
                        puppet::holder_t* holder = body && *body ? body->get()->body.get() : nullptr;
                        // True when the record says the model handles its own facing, or when the
                        // actor is held. The new values are then stored in the actor but not
                        // passed to the puppet's holder.
                        const bool own =
                            (actor.record && (actor.record->flags & actor_flag_own_facing)) || actor.is_held();
                        // Picks a tilt of one degree, in radians, from the screen quarter that the
                        // displayed position projects into. Diagonally opposite quarters share a
                        // sign: on a 1280 by 720 layer, (200, 100) and (900, 500) give the
                        // negative value, (200, 500) and (900, 100) the positive one. A point
                        // exactly on a centre line counts as right or below.
                        if (bias) {
                            const vec3& d = actor.display_position;
                            const auto p = graphic::project_point(graphic::rendered_camera(), d.x, d.y, d.z);
                            // Half extents for when there is no 3D layer to ask.
                            float half_w = 640.0f, half_h = 360.0f;
                            if (view && view->layer3d) {
                                half_w = 0.5f * float(view->layer3d->implementation().width);
                                half_h = 0.5f * float(view->layer3d->implementation().height);
                            }
                            const bool left = p.x < half_w, above = p.y < half_h;
                            const float value = (left && above) || (!left && !above) ? -0.017453292f : 0.017453292f;
                            actor.facing_bias = value;
                            if (!own && holder) {
                                holder->facing_bias = value;
                                if (snap)
                                    holder->snap_facing();
                            }
                        }
                        // Values of 8 and above mean no direction: the bias may have been changed
                        // above, but the facing stays. The parameter is unsigned, so a negative
                        // number passed by a caller lands here too.
                        if (direction >= 8)
                            return;
                        // Eighths of a full turn: direction 2 gives 2 * 6.2831855 * 0.125, about
                        // 1.5708 radians or 90 degrees.
                        const float f = float(direction) * 6.2831855f * 0.125f;
                        actor.facing = f;
                        if (!own && holder) {
                            // The base facing is added just for the holder. actor.facing keeps the
                            // plain direction, so the offset must not be added there as well.
                            holder->facing = f + actor.base_facing;
                            if (snap)
                                holder->snap_facing();
                        }
                    });
}

node_ptr make_warp_command(implement_t* view, UNIT_ID unit, std::shared_ptr<warp_t> warp,
                           std::shared_ptr<driver::node_t> wait_for)
{
    return on_actor(view, unit, arg_list("warp", "warp wait_for", warp, wait_for),
                    [view, warp, wait_for](actor_t& actor) {
                        if (!warp || !view)
                            return;
                        // The warp is executed on the actor at once. What is placed behind the
                        // wait for wait_for is the node made from its executor, so the wait does
                        // not delay the warp's start.
                        auto executor = warp->execute(actor);
                        if (!executor || !view->drivers[1])
                            return;
                        auto waiting = view->drivers[1]->push(driver::make_node<wait_finish_t>(view, wait_for));
                        waiting->push(view->callback(std::shared_ptr<void>(executor)));
                    });
}

node_ptr make_deferred_actor_command(implement_t* view, UNIT_ID unit, actor_node_producer_t producer,
                                     std::weak_ptr<void> token)
{
    // An empty producer yields a dummy node, so callers can put the result in a sequence without a
    // null check. warp_producer relies on this for a null warp.
    if (!producer)
        return driver::make_node<driver::dummy_t>();
    return on_actor(view, unit, [view, producer = std::move(producer), token](actor_t& actor) {
        if (!view || !view->get_shared_state())
            return;
        // The producer is called when the command runs, with the actor found then, and not when
        // the command is made. Its node is hung beneath a wait on the token in the view's shared
        // state, outside this sequence. A null result pushes nothing, not even the wait.
        if (node_ptr produced = producer(view, actor))
            view->get_shared_state()->push(view->wait_watch(token))->push(produced);
    });
}

actor_node_producer_t warp_producer(std::shared_ptr<warp_t> warp)
{
    // An empty producer, which make_deferred_actor_command turns into a dummy node.
    if (!warp)
        return {};
    // The closure shares ownership of the warp until it is executed. A null executor is reported
    // as a null node, which the deferred command skips.
    return [warp](implement_t* view, actor_t& actor) -> node_ptr {
        auto executor = warp->execute(actor);
        if (!executor)
            return nullptr;
        return view->callback(std::shared_ptr<void>(std::move(executor)));
    };
}

node_ptr make_place_command(implement_t* view, UNIT_ID unit, float x, float y, float height)
{
    return on_actor(view, unit, arg_list("place", "x y height", x, y, height), [x, y, height](actor_t& actor) {
        // A NaN height means ground level here, not the current height; make_move_to_cell_command
        // is the one that keeps the height. Adding to 0.0 also turns a negative zero into a
        // positive one.
        const float h = std::isnan(height) ? 0.0f : 0.0f + height;
        place_at(actor, x, y, rounded_cell(x), rounded_cell(y), &h);
    });
}

node_ptr make_place_on_cell_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y, float height)
{
    return on_actor(view, unit, arg_list("place_on_cell", "x y height", x, y, height), [x, y, height](actor_t& actor) {
        const float h = std::isnan(height) ? 0.0f : 0.0f + height;
        // INT_MIN means no coordinate. It has to become NaN before the conversion, since as a
        // float it would be an ordinary, very distant number that place_at's test lets through.
        place_at(actor, x == INT_MIN ? nan_f : float(x), y == INT_MIN ? nan_f : float(y), x, y, &h);
    });
}

node_ptr make_move_to_cell_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y)
{
    return on_actor(view, unit, arg_list("move_to_cell", "x y", x, y), [x, y](actor_t& actor) {
        // The null height makes place_at keep the actor's current height, so an actor in the air
        // stays there while it changes cell.
        place_at(actor, x == INT_MIN ? nan_f : float(x), y == INT_MIN ? nan_f : float(y), x, y, nullptr);
    });
}

node_ptr make_set_height_command(implement_t* view, UNIT_ID unit, float height)
{
    return on_actor(view, unit, arg_list("set_height", "height", height), [height](actor_t& actor) {
        // A NaN height leaves the actor as it is. Otherwise x and z are kept and the marker cell
        // is not changed.
        if (!std::isnan(height))
            actor.set_position({actor.field_position.x, height, actor.field_position.z});
    });
}

node_ptr make_motion_command(implement_t* view, UNIT_ID unit, u8string_t name, std::int32_t face, bool forced,
                             bool marker, double min_length, std::shared_ptr<void> keep)
{
    return on_actor(
        view, unit,
        arg_list("motion", "name face forced marker min_length keep", name, face, forced, marker, min_length, keep),
        [=](actor_t& actor) {
            puppet::puppet_t* body = actor.puppet();
            if (!name.empty() && body && *body)
                body->get()->play_motion(name, face, forced, marker, min_length);
            // Runs even when no motion was played, so what earlier motions left here is always
            // dropped. It comes after play_motion, so the old objects are released once the new
            // motion has been started. The new keep object then lives with the actor.
            actor.pending_motions.clear();
            if (keep)
                actor.pending_motions.push_back(keep);
        });
}

node_ptr make_stop_motion_command(implement_t* view, UNIT_ID unit)
{
    return on_actor(view, unit, arg_list("stop_motion", ""), [](actor_t& actor) {
        puppet::puppet_t* body = actor.puppet();
        if (!body || !*body)
            return;
        puppet::implement_t& p = *body->get();
        // Acts just when the player is in a direct motion and has a last part. In other states the
        // passive selection is left alone.
        if (p.player && p.player->direct && p.player->last_part)
            p.select_passive(false);
    });
}

node_ptr make_state_motion_command(implement_t* view, UNIT_ID unit, std::int32_t state, std::weak_ptr<void> owner,
                                   std::shared_ptr<void> keep, bool allow_duplicate)
{
    // The motion's name, face and forced flag are looked up once, when the command is made, and
    // copied into the closure.
    const actor_state_motion_t entry = actor_state_motion_name(std::uint32_t(state));
    auto run = [view, entry, state, owner, keep, allow_duplicate](actor_t& actor) {
        puppet::puppet_t* body = actor.puppet();
        // The passive needs a loaded puppet, a state with a motion name, and an owner that is
        // still alive. If one is missing, the pending motions below are still replaced.
        if (body && *body && !entry.name.empty() && !owner.expired()) {
            auto passive =
                body->get()->play_passive(entry.name, state, false, allow_duplicate, entry.face, entry.forced);
            if (passive && view && view->core) {
                // The watcher is built on the owner and holds the passive that was started. It is
                // handed both to the core's advancing nodes and to its owned list.
                auto watcher = std::make_shared<general::watcher_1_t>(owner);
                watcher->held.push_back(passive);
                view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(watcher));
                core::own(view->core->owned(), watcher);
            }
        }
        actor.pending_motions.clear();
        if (keep)
            actor.pending_motions.push_back(keep);
    };
    // Built directly and not through on_actor, which returns a plain driver node: trace_line and
    // args can be set only while the concrete type is known. Unit 12 with state 3 gives the trace
    // line "state_motion 12 3".
    auto command = driver::make_node<actor_callback_t>(view, unit, std::move(run));
    command->trace_line = "state_motion " + std::to_string(unit) + " " + std::to_string(state);
    command->args =
        arg_list("state_motion", "state owner keep allow_duplicate", state, owner, keep, allow_duplicate).text;
    return command;
}

node_ptr make_face_command(implement_t* view, UNIT_ID unit, std::int32_t face)
{
    return on_actor(view, unit, arg_list("face", "face", face), [face](actor_t& actor) {
        puppet::puppet_t* body = actor.puppet();
        if (!body || !*body)
            return;
        puppet::implement_t& p = *body->get();
        // Storing the new result replaces the one from the previous face command. A puppet without
        // a face part clears it, while an actor without a puppet returned earlier and keeps what
        // it had.
        if (p.face)
            actor.face = p.face->push_face(face);
        else
            actor.face.reset();
    });
}

// ---- motion commands

node_ptr make_fly_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y, double duration)
{
    // The motion creators build their node type right away and let described attach the argument
    // text. on_actor would not do, as it always makes an actor_callback_t.
    return described(driver::make_node<fly_t>(view, unit, x, y, duration),
                     arg_list("fly", "x y duration", x, y, duration));
}

node_ptr make_run_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y, double seconds_per_cell)
{
    return described(driver::make_node<run_t>(view, unit, x, y, seconds_per_cell),
                     arg_list("run", "x y seconds_per_cell", x, y, seconds_per_cell));
}

node_ptr make_blur_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner)
{
    return described(driver::make_node<blur_t>(view, unit, owner), arg_list("blur", "owner", owner));
}

node_ptr make_toss_command(implement_t* view, UNIT_ID unit, float h, double stretch, double duration)
{
    return described(driver::make_node<toss_t>(view, unit, h, stretch, duration),
                     arg_list("toss", "height stretch duration", h, stretch, duration));
}

node_ptr make_hiscale_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> watched, float height, float scale)
{
    return described(driver::make_node<hiscale_t>(view, unit, watched, height, scale),
                     arg_list("hiscale", "watched height scale", watched, height, scale));
}

node_ptr make_launch_command(implement_t* view, UNIT_ID unit, double speed)
{
    return described(driver::make_node<launch_t>(view, unit, speed), arg_list("launch", "speed", speed));
}

node_ptr make_subside_command(implement_t* view, UNIT_ID unit, double time_scale)
{
    return described(driver::make_node<subside_t>(view, unit, time_scale),
                     arg_list("subside", "time_scale", time_scale));
}

node_ptr make_drop_command(implement_t* view, UNIT_ID unit, double time_scale)
{
    return described(driver::make_node<drop_t>(view, unit, time_scale),
                     arg_list("drop", "time_scale", time_scale));
}

node_ptr make_step_back_command(implement_t* view, UNIT_ID unit, float x, float y, std::uint32_t direction, float h,
                                double duration)
{
    std::int32_t dx = 0, dy = 0;
    // The node takes a yaw, so the direction index is turned into a cell step and then into an
    // angle. The log keeps the index that the caller gave.
    direction_step(direction, dx, dy);
    return described(driver::make_node<stepback_t>(view, unit, x, y, direction_to_yaw(dx, dy), h, duration),
                     arg_list("step_back", "x y direction height duration", x, y, direction, h, duration));
}

namespace {

node_ptr make_step_node(implement_t* view, UNIT_ID unit, const step_args_t& args, std::shared_ptr<warp_t> warp,
                        bool with_return)
{
    // Stays NaN when the facing is not below 8, which tells the step node that no angle was given.
    float angle = nan_f;
    float distance = args.distance;
    if (args.facing < 8) {
        angle = float(args.facing) * 6.2831855f * 0.125f;
        // Odd facings are diagonals, where the next cell's centre is the square root of 2 times as
        // far. Facing 3 with distance 2 gives an angle of about 2.356 radians and a distance of
        // about 2.828.
        if (args.facing % 2 == 1)
            distance *= 1.4142135f;
    }
    float target[2] = {0, 0};
    // Null means no target. Otherwise it points into a local array, which is valid just until this
    // function returns.
    const float* explicit_target = nullptr;
    if (args.target) {
        target[0] = args.target->first;
        target[1] = args.target->second;
        explicit_target = target;
    }
    // Built in its own statement because warp is moved into the node below. Inside that call the
    // order of evaluation is not fixed, and the log could see an emptied pointer. The distance
    // logged is the caller's, before the diagonal factor.
    const command_args_t described_args = arg_list(
        "step", "origin_x origin_y facing back go_height back_height go_time back_time stay distance warp target",
        args.origin[0], args.origin[1], args.facing, with_return && args.back.has_value(), args.go_height,
        args.back_height, args.go_time, args.back_time, args.stay, args.distance, warp, args.target);
    // Without with_return, a return point set in args.back is dropped and logged as absent.
    return described(driver::make_node<step_t>(view, unit, float(args.origin[0]), float(args.origin[1]), angle,
                                              with_return ? args.back : std::nullopt, args.go_height, args.back_height,
                                              args.go_time, args.back_time, distance, std::move(warp), explicit_target,
                                              args.stay),
                     described_args);
}

} // namespace

node_ptr make_step_with_return_command(implement_t* view, UNIT_ID unit, const step_args_t& args,
                                       std::shared_ptr<warp_t> warp)
{
    return make_step_node(view, unit, args, std::move(warp), true);
}

node_ptr make_step_command(implement_t* view, UNIT_ID unit, const step_args_t& args, std::shared_ptr<warp_t> warp)
{
    return make_step_node(view, unit, args, std::move(warp), false);
}

node_ptr make_step_no_warp_command(implement_t* view, UNIT_ID unit, const step_args_t& args)
{
    return make_step_node(view, unit, args, nullptr, false);
}

node_ptr make_move2_command(implement_t* view, UNIT_ID unit, std::int32_t x, std::int32_t y, std::int32_t facing,
                            double duration, bool dust, float hop)
{
    return described(driver::make_node<move2_t>(view, unit, x, y, facing, duration, dust, hop),
                     arg_list("move2", "x y facing duration dust hop", x, y, facing, duration, dust, hop));
}

node_ptr make_recipro_command(implement_t* view, UNIT_ID unit, std::int32_t home_x, std::int32_t home_y, float far_x,
                              float far_y, double go, double hold, double back)
{
    return described(
        driver::make_node<recipro_t>(view, unit, home_x, home_y, far_x, far_y, go, hold, back),
        arg_list("recipro", "home_x home_y far_x far_y go hold back", home_x, home_y, far_x, far_y, go, hold, back));
}

node_ptr make_dynamic_command(implement_t* view, UNIT_ID unit, const std::int32_t words[3], UNIT_ID other,
                              std::int32_t part, float hop, double duration)
{
    // The words are copied into a vector for the log, so the caller's array must hold at least
    // three values.
    return described(driver::make_node<dynamic_t>(view, unit, words, other, part, hop, duration),
                     arg_list("dynamic", "words other part hop duration", std::vector<std::int32_t>(words, words + 3),
                              unit_arg(other), part, hop, duration));
}

node_ptr make_unit_wait_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> watched)
{
    return described(driver::make_node<unit_wait_t>(view, unit, watched),
                     arg_list("unit_wait", "watched", watched));
}

node_ptr make_dead_command(implement_t* view, UNIT_ID unit, bool instant)
{
    return described(driver::make_node<dead_t>(view, unit, instant), arg_list("dead", "instant", instant));
}

// ---- beside the creators

void dust_burst(const vec3& position, std::int32_t size)
{
    // The size serves as height offset, random spread and smoke strength together.
    const float s = float(size);
    auto& services = puppet::services();
    auto burst_at = [&](float dy, float dz) {
        float ry = 0.0f, rx = 0.0f;
        // A size of zero has no spread, so no random numbers are drawn. Ordering the bounds with
        // min and max keeps the range valid for a negative size.
        if (s != 0.0f) {
            const float lo = std::min(-s, s), hi = std::max(-s, s);
            ry = rand_range_float(lo, hi);
            rx = rand_range_float(lo, hi);
        }
        // The spread applies to x and y; the depth offset is exact. The random numbers are drawn
        // before the smoke service is tested, so the random sequence advances equally with or
        // without one.
        const float p[3] = {position.x + rx, position.y + dy + ry, position.z + dz};
        if (services.smoke_burst)
            services.smoke_burst(p, s * 10.0f);
    };
    // Two groups of four puffs, the second higher and further along negative z. For size 2 the
    // first group lies 0 to 4 above the position at z - 3.3, the second 2 to 6 above at z - 6.65,
    // each with strength 20.
    for (int i = 0; i < 4; ++i)
        burst_at(s, -3.3f);
    for (int i = 0; i < 4; ++i)
        burst_at(2.0f * s, -6.65f);
    // One sound for the whole burst, whatever the size.
    if (services.play_sound)
        services.play_sound(L"sc113", 1.0f);
}

// Solves three linear equations in place by Gauss-Jordan elimination. m holds a 3 by 4 matrix
// column by column, with the right-hand side in the last column, so the solution ends up in m[9],
// m[10] and m[11]. Rows are never exchanged, so the caller must supply a system whose pivot is
// nonzero at each step.
void solve_toss_parabola(double m[12])
{
    auto at = [m](int row, int col) -> double& { return m[col * 3 + row]; };
    for (int i = 0; i < 3; ++i) {
        // Copied first, because the division turns this very element into 1 and the later columns
        // still need the old value. A row of 2, 4, 0, 6 becomes 1, 2, 0, 3.
        const double pivot = at(i, i);
        for (int col = 0; col < 4; ++col)
            at(i, col) /= pivot;
        // Clears the column in the rows above as well as below, so no back substitution is needed
        // afterwards.
        for (int row = 0; row < 3; ++row) {
            if (row == i)
                continue;
            // Copied for the same reason as the pivot: the subtraction sets this element to zero
            // while the rest of the row still needs the factor.
            const double f = at(row, i);
            for (int col = 0; col < 4; ++col)
                at(row, col) -= f * at(i, col);
        }
    }
}

} // namespace tovel::Interface
