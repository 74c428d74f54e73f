// After-images, the half-turn swing, death, the warp and the fast-forward of effects.
#include "battle_view/actor/effects.h"

#include "battle_view/actor/auras.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/fades.h"
#include "battle/logic/direction.h"
#include "effect_engine/effect.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "graphics/effect_host.h"
#include "puppet/services.h"

namespace tovel::Interface {

namespace {

// Drives the actor effects that play over time, mostly as nodes that the view's core advances with
// a time record. An effect takes a shared opacity, colour or scale value, rewrites it from its
// elapsed time and lets go of it when it ends. After-images and warp scaling go through run_owned,
// which puts one node both on the core's advance list and in its owned set. The warp has no start
// or stop call: building its executor sends the actor out, and destroying it brings the actor
// back. Most nodes leave their clocks alone while the record is not running.
void run_owned(implement_t* view, const std::shared_ptr<advancer::node_t>& node,
               const std::shared_ptr<suicider::node_t>& owned)
{
    if (!view || !view->core)
        return;
    view->core->advance_nodes().push(node);
    core::own(view->core->owned(), owned);
}

// The node must derive from both bases. The two converted pointers share one reference count, so
// the lists refer to a single object.
template <class N> void run_owned(implement_t* view, const std::shared_ptr<N>& node)
{
    run_owned(view, std::shared_ptr<advancer::node_t>(node), std::shared_ptr<suicider::node_t>(node));
}

void place_puppet(puppet::implement_t& p, const vec3& w)
{
    p.base_position[0] = w.x;
    p.base_position[1] = w.y;
    p.base_position[2] = w.z;
}

} // namespace

// ---- after-images

blur_t::blur_t(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner_)
    : advancing_t(view, unit, false), owner(std::move(owner_))
{
}

// The countdown starts at the smallest normal double, so the first step with real time makes an
// image at once. With steps of 0.01 s it goes to -0.01, is raised to 0.015, and the next image
// comes three steps later.
void blur_t::step(actor_t& actor, double dt)
{
    countdown -= dt;
    if (countdown > 0.0)
        return;
    // Tested after the countdown, so the blur can outlast its owner by up to one interval.
    if (owner.expired()) {
        finish();
        return;
    }
    // Added rather than assigned, so the overshoot counts towards the next image. One step makes
    // at most one image, however long it is.
    countdown += interval;
    puppet::puppet_t* body = actor.puppet();
    if (!body || !*body)
        return;
    auto copy = body->clone();
    if (!copy || !*copy)
        return;
    // The image's node has no link back to the blur, so images already made fade to their end
    // after the blur has finished.
    run_owned(view, std::make_shared<fadeout_t>(std::move(copy)));
}

// The clone must hold a puppet, because it is dereferenced at once; step() checks this before
// making the node.
blur_t::fadeout_t::fadeout_t(std::shared_ptr<puppet::puppet_t> clone_) : clone(std::move(clone_))
{
    puppet::implement_t& p = *clone->get();
    opacity = p.push_opacity(1.0);
    colour = std::make_shared<puppet::rgba_t>();
    if (!p.colour_requests)
        p.colour_requests = std::make_unique<std::vector<std::weak_ptr<puppet::rgba_t>>>();
    // The puppet's list holds weak pointers, so this node's colour pointer is what keeps the tint
    // in force.
    p.colour_requests->push_back(colour);
    // Sets the starting look now, so the copy is not shown at full opacity before its first
    // advance.
    apply(0.0);
}

void blur_t::fadeout_t::apply(double x)
{
    *opacity = 0.75 - 0.75 * x;
    const auto c = static_cast<std::uint32_t>(std::clamp(128.0 - 80.0 * x, 48.0, 128.0));
    const std::uint32_t argb = 0xFF000000u | (c << 16) | (c << 8) | 0xFFu;
    const float unit = 1.0f / 255.0f;
    colour->r = float((argb >> 16) & 0xFF) * unit;
    colour->g = float((argb >> 8) & 0xFF) * unit;
    colour->b = float(argb & 0xFF) * unit;
    colour->a = float(argb >> 24) * unit;
}

bool blur_t::fadeout_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    if (elapsed < fade_time) {
        apply(elapsed / fade_time);
        return true;
    }
    apply(1.0);
    opacity.reset();
    colour.reset();
    suicide();
    return true;
}

// ---- half-turn swing

swap_t::swap_t(implement_t* view, UNIT_ID unit_, bool appear, const float c[2], const float p[2],
               std::weak_ptr<driver::node_t> wait_for_, double duration_)
    : sustained_command_t(view), wait_for(std::move(wait_for_)), unit(unit_), point{p[0], p[1]}, centre{c[0], c[1]},
      duration(std::max(duration_, DBL_MIN))
{
    advancer::node_t::priority = 1;
    auto& counter = advancer::container_t::change_counter();
    // Counted in unsigned arithmetic so that the step past the largest value wraps instead of
    // being signed overflow.
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    radius = std::hypot(p[0] - c[0], p[1] - c[1]);
    // m is the angle of the spot opposite the point, seen from the centre. With centre (0,0) and
    // point (1,0), m is pi: an appearing actor swings from (-1,0) through (0,1) to the point, and
    // a leaving one goes from the point through (0,-1) to (-1,0). Both sweeps lower the angle by
    // pi.
    const float m = battle::logic::fmod_positive(std::atan2(p[1] - c[1], p[0] - c[0]) + 3.1415927f, 6.2831855f);
    if (appear) {
        start_angle = m;
        end_angle = m - 3.1415927f;
        from = 0.0;
        to = 1.0;
    } else {
        start_angle = m - 3.1415927f;
        end_angle = m - 6.2831855f;
        from = 1.0;
        to = 0.0;
    }
    angle = start_angle;
}

// Joins the advance list here and not in the constructor, since shared_from_this() needs a shared
// pointer that already owns the object. The dynamic cast crosses from the command base to the
// advancer base.
void swap_t::on_attach()
{
    if (view && view->core)
        view->core->advance_nodes().push(std::dynamic_pointer_cast<advancer::node_t>(shared_from_this()));
}

bool swap_t::advance(advancer::state_t& record)
{
    if (is_finished())
        return true;
    // An empty wait_for also counts as expired, so such a swing starts at once.
    if (!wait_for.expired())
        return true;
    // The lookup is repeated on later advances until the actor exists, and it comes before the
    // running test, so the starting opacity is set even while time stands still.
    if (needs_actor) {
        auto found = find_actor_by_unit(view, unit);
        if (!found)
            return true;
        actor = found;
        needs_actor = false;
        if (found->puppet() && *found->puppet()) {
            opacity = found->puppet()->get()->push_opacity(1.0);
            *opacity = from;
        }
    }
    if (!record.running)
        return true;
    // If the actor goes away in mid-swing, the clock still runs and the command still finishes.
    auto a = actor.lock();
    puppet::implement_t* p = a && a->puppet() && *a->puppet() ? a->puppet()->get() : nullptr;
    elapsed += record.advance_time;
    if (elapsed < duration) {
        const double x = elapsed / duration;
        if (opacity)
            *opacity = from + (to - from) * x;
        angle = float(start_angle + (end_angle - start_angle) * x);
        if (p)
            place_puppet(*p, cell_to_world(centre[0] + radius * std::cos(angle), centre[1] + radius * std::sin(angle)));
        return true;
    }
    // Both directions end on the point. A leaving actor, by then on the far side, is put back on
    // it.
    if (p)
        place_puppet(*p, cell_to_world(point[0], point[1]));
    // Holds the object until the return, in case finish() releases the last other reference.
    const auto keep = shared_from_this();
    finish();
    return true;
}

// ---- death

dead_t::dead_t(implement_t* view, UNIT_ID unit, bool instant_) : advancing_t(view, unit, false), instant(instant_) {}

void dead_t::on_start(actor_t& actor)
{
    if (actor.puppet() && *actor.puppet())
        opacity = actor.puppet()->get()->push_opacity(1.0);
    // Just above zero, not zero: the first step with real time takes it below and goes straight to
    // the removal. Otherwise the fade starts at 1 and lasts half a second.
    if (instant && opacity)
        *opacity = DBL_MIN;
}

void dead_t::step(actor_t&, double dt)
{
    if (!started)
        return;
    if (opacity) {
        *opacity -= 2.0 * dt;
        if (*opacity > 0.0)
            return;
        if (view)
            view->erase_actor(unit);
        // The value is passed to the core instead of being dropped together with the actor; the
        // reset below covers a view without a core.
        if (view && view->core)
            view->core->release_next_frame(std::move(opacity));
        opacity.reset();
    }
    finish();
}

// ---- warp

std::shared_ptr<warp_t::executor_t> warp_t::execute(actor_t& actor)
{
    if (actor.unit != unit)
        return nullptr;
    // The warp keeps a weak reference, so the caller's pointer decides how long the actor stays
    // away. A second call while it is held returns the same executor and does not warp again.
    if (auto running = executor.lock())
        return running;
    auto made = make_warp_executor(description, actor, return_at_end);
    executor = made;
    return made;
}

std::shared_ptr<warp_t::executor_t> make_warp_executor(std::shared_ptr<const warp_description_t> description,
                                                       actor_t& actor, bool return_flag)
{
    return pre_shared::make<warp_t::executor_t>(std::move(description), actor, return_flag);
}

warp_t::executor_t::executor_t(const std::shared_ptr<executor_t>& self,
                               std::shared_ptr<const warp_description_t> description_, actor_t& actor_,
                               bool return_flag)
    : enable_pre_shared_from_this<executor_t>(self), actor(actor_.weak_from_this()),
      description(std::move(description_)), return_at_end(return_flag)
{
    if (actor_.view)
        view_alive = actor_.view->alive;
    if (!description)
        return;
    const vec3 target = cell_to_world(description->destination[0], description->destination[1]);
    const float k = description->destination_facing == 4 ? 0.5f : 2.0f;
    auto ghost = perform(actor_, target, description->destination_facing, k);
    // For an actor that is being faded, the ghost is hidden and the actor is shown by an unfade
    // request at mode -2, which sorts ahead of higher modes. ghost_request is that request's
    // owner: when it goes, the fader returns to the waiting fade at once, as the out timing is
    // instant.
    if (ghost && *ghost && actor_.fader && actor_.fader->is_fading()) {
        auto request = ghost->get()->push_opacity(0.0);
        // unfade() ignores an expired owner, so a dummy object stands in when no opacity request
        // came back.
        ghost_request = request ? std::shared_ptr<void>(request) : std::make_shared<int>(0);
        actor_.unfade(ghost_request, timing_t{true}, timing_t{true}, -2);
    }
}

warp_t::executor_t::~executor_t()
{
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try {
        auto a = actor.lock();
        auto alive = view_alive.lock();
        if (!return_at_end || !a || !description || !alive || !a->view || a->view->tearing_down)
            return;
        const vec3 origin = cell_to_world(description->origin[0], description->origin[1]);
        auto ghost = perform(*a, origin, description->origin_facing, 0.0f);
        if (ghost && *ghost && ghost_request) {
            auto request = ghost->get()->push_opacity(1.0);
            implement_t* view = a->view;
            if (auto sequence = view->get_shared_state()) {
                // The request is held behind a 0.3 s wait, longer than the 0.2 s the ghost takes
                // to shrink.
                auto waiting = sequence->push(view->wait_time(0.3));
                waiting->push(view->callback(std::shared_ptr<void>(request)));
            }
        }
    } catch (...) {
        // The return warp is a courtesy: an object being destroyed never throws.
    }
}

std::shared_ptr<puppet::puppet_t> warp_t::executor_t::perform(actor_t& a, const vec3& target, std::int32_t facing,
                                                                float k)
{
    float s = 1.0f;
    // A warp that interrupts a growing actor starts the ghost at the size reached: after 0.1 of
    // 0.2 s, s is 0.5. The old node is ended before a new scale factor is added.
    if (auto running = scale_up.lock()) {
        s = running->current;
        running->suicide();
    }
    implement_t* view = a.view;
    std::shared_ptr<puppet::puppet_t> ghost;
    if (a.record)
        ghost = make_actor_body(view ? view->layer3d : nullptr, *a.record, a.prerun, 1.0f, 1.0f, false, true).puppet;
    puppet::implement_t* source = a.puppet() && *a.puppet() ? a.puppet()->get() : nullptr;
    if (ghost && *ghost && source) {
        puppet::implement_t& g = *ghost->get();
        // The ghost is built from the record, not cloned, so its pose is copied by hand, and this
        // must happen before set_position() moves the actor.
        std::copy(source->base_position, source->base_position + 3, g.base_position);
        std::copy(source->offset, source->offset + 3, g.offset);
        g.body->facing = source->body->facing;
        g.body->facing_bias = source->body->facing_bias;
        g.body->snap_facing();
        if (source->colour_requests) {
            std::vector<std::shared_ptr<puppet::rgba_t>> live;
            for (const auto& w : *source->colour_requests)
                if (auto c = w.lock())
                    live.push_back(c);
            // The ghost shares the actor's colour objects, so later changes to them reach both;
            // expired entries are left out.
            g.push_colours(live);
        }
        if (source->brightness_requests) {
            std::vector<std::shared_ptr<float>> live;
            for (const auto& w : *source->brightness_requests)
                if (auto b = w.lock())
                    live.push_back(b);
            g.push_brightness(live);
        }
        g.place_c = source->place_c;
        g.set_pull(source->pull, 1.0f);
        if (a.initial_opacity) {
            if (!g.opacity_requests)
                g.opacity_requests = std::make_unique<std::vector<std::weak_ptr<double>>>();
            g.opacity_requests->push_back(a.initial_opacity);
        }
        auto down = std::make_shared<scale_down_t>();
        down->ghost = ghost;
        down->s0 = s * a.body_scale;
        down->factors[0] = g.scale_factor[0];
        down->factors[1] = g.scale_factor[1];
        run_owned(view, down);
    }
    auto up = std::make_shared<scale_up_t>();
    up->actor = a.weak_from_this();
    up->factor = a.add_scale_factor(0.0f);
    scale_up = up;
    run_owned(view, up);
    a.set_position(target);
    std::int32_t dx = 0, dy = 0;
    direction_step(std::uint32_t(facing), dx, dy);
    const float yaw = direction_to_yaw(dx, dy);
    // NaN means the facing gives no direction, and the actor then keeps the one it has.
    if (!std::isnan(yaw))
        a.turn_to(yaw);
    // k is added to the record's own pull. The return warp passes 0, which restores the plain
    // value.
    if (source)
        source->set_pull((a.record ? a.record->camera_pull : 0.0f) + k, 1.0f);
    if (auto& play = puppet::services().play_sound)
        play(L"sb036", 1.0f);
    return ghost;
}

bool warp_t::executor_t::scale_down_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    if (elapsed < duration) {
        const double x = duration == 0.0 ? 1.0 : elapsed / duration;
        const float s = float(s0 + (end - s0) * x);
        if (ghost && *ghost) {
            ghost->get()->scale_factor[0] = s * factors[0];
            ghost->get()->scale_factor[1] = s * factors[1];
        }
        return true;
    }
    // The node holds the ghost until it goes, so no final zero scale is written.
    suicide();
    return true;
}

bool warp_t::executor_t::scale_up_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    if (elapsed < duration) {
        const double x = elapsed / duration;
        const float s = float(from + (to - from) * x);
        if (s != current) {
            current = s;
            if (factor)
                *factor = s;
            if (auto a = actor.lock())
                a->update_scale();
        }
        return true;
    }
    // Set before ending, so a warp that still finds this node reads full size.
    current = 1.0f;
    suicide();
    return true;
}

void warp_t::executor_t::scale_up_t::on_suicide(bool)
{
    // Dropped before the update, so the scale is worked out without this node's hold on the
    // factor. This also runs when a new warp cuts the growth short.
    factor.reset();
    if (auto a = actor.lock())
        a->update_scale();
}

// ---- effects ahead

void fast_forward_effects()
{
    const std::uint32_t saved = g_effectUpdateMask;
    const EffectHostOps* ops = GetEffectHostOps();
    for (int round = 0; round < 30; ++round) {
        tick_prerun_auras(1.0 / 30.0);
        // -3 becomes 0xFFFFFFFD: all bits set but the second lowest. The mask is global, so the
        // caller's value is put back after the last round.
        g_effectUpdateMask = static_cast<std::uint32_t>(-3);
        if (ops && ops->begin)
            ops->begin();
        UpdateEffects(1.0 / 30.0);
        if (ops && ops->end)
            ops->end();
    }
    g_effectUpdateMask = saved;
}

} // namespace tovel::Interface
