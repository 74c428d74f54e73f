// Show and hide fades, the fader's request queue, timed opacity changes and floating.
#include "battle_view/actor/fades.h"

#include <algorithm>
#include <cmath>

#include "battle_view/actor/hug.h"
#include "engine/core/core.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

namespace {

// Changes how visible an actor is by moving shared opacity factors over time, and also bobs
// floating actors. Showing and hiding hand one factor to a fade node, and its presence in
// fade_alpha marks the actor as hidden or on the way there. The fader instead keeps a queue of
// requests tied to owners, ordered by mode: the front one decides the level, and when none are
// left the level returns to 1 and the fader removes itself. Timed changes run once on a factor of
// their own. These nodes take their time from the core's record and stand still while it is not
// running.
void run_in_core(implement_t* view, const std::shared_ptr<advancer::node_t>& node)
{
    if (view && view->core)
        view->core->advance_nodes().push(node);
}

} // namespace

// True is instant, and so are 0 and negative lengths. False is not instant but names no length, so
// duration() has to find one.
bool timing_is_instant(const timing_t& timing)
{
    if (const bool* b = std::get_if<bool>(&timing))
        return *b;
    return std::get<double>(timing) <= 0.0;
}

// ---- show and hide

bool fade_node_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    if (!level) {
        suicide();
        return true;
    }
    // The speed is in opacity per second: at speed 4 a full fade takes 0.25 s. The end value is
    // set exactly, whatever the last step's overshoot.
    if (rising) {
        *level += record.advance_time * speed;
        if (*level < 1.0)
            return true;
        *level = 1.0;
    } else {
        *level -= record.advance_time * speed;
        if (*level > 0.0)
            return true;
        *level = 0.0;
    }
    // A finished fade-in held the factor taken from the actor. After a fade-out the actor's
    // fade_alpha still holds it at 0, which keeps the actor hidden.
    level.reset();
    suicide();
    return true;
}

void actor_t::fade_in_out(bool show, bool instant)
{
    if (instant)
        marker.reset(view);
    auto stop_running = [this]() {
        if (auto running = fade_node.lock())
            if (auto* node = static_cast<fade_node_t*>(running.get()))
                node->suicide();
    };
    auto start = [this](const std::shared_ptr<fade_node_t>& node) {
        // Stores the address as a fade_node_t, which the static_cast in stop_running relies on to
        // get back from void.
        fade_node = std::shared_ptr<void>(node, node.get());
        if (view && view->core) {
            run_in_core(view, node);
            core::own(view->core->owned(), node);
        }
    };
    if (show) {
        // With no factor held, the actor is already shown or a fade-in has taken the factor, so a
        // repeated show does nothing.
        if (!fade_alpha)
            return;
        if (instant) {
            fade_alpha.reset();
            return;
        }
        stop_running();
        start(std::make_shared<fadein_t>(std::move(fade_alpha)));
        fade_alpha.reset();
        return;
    }
    if (!visible)
        return;
    if (instant) {
        fade_alpha = add_opacity_factor(0.0);
    } else {
        // Reuses a factor already held, so hiding goes on from the present level instead of
        // jumping back to 1.
        auto factor = fade_alpha ? fade_alpha : add_opacity_factor(1.0);
        stop_running();
        fade_alpha = factor;
        start(std::make_shared<fadeout_t>(factor));
    }
    // The blocker is weak and lasts as long as the factor. A later fade-in carries the factor to
    // its end, so markers stay blocked until the actor is fully shown.
    add_marker_blocker(std::weak_ptr<void>(fade_alpha));
}

// ---- the fader

actor_t::fader_t::fader_t(actor_t& owner) : actor(owner.weak_from_this())
{
    level = owner.add_opacity_factor(1.0);
}

void actor_t::fader_t::drop_expired_front()
{
    // Clears the front alone; an expired request further back is dropped when it gets there.
    while (!requests.empty() && requests.front().owner.expired())
        requests.pop_front();
}

void actor_t::fader_t::push(const std::weak_ptr<void>& owner, std::int32_t mode, bool apply, const timing_t& in,
                            const timing_t& out, double target)
{
    // Handled first because clamp would let NaN through.
    if (std::isnan(target))
        target = 0.0;
    target = std::clamp(target, 0.0, 1.0);
    requests.push_front({owner, mode, apply, target, in, out});
    // Lower modes come first, and pushing to the front before a stable sort puts the newest first
    // among equals: adding mode 0 to [-2, 0] gives [-2, new 0, old 0].
    std::stable_sort(requests.begin(), requests.end(),
                     [](const request_t& a, const request_t& b) { return a.mode < b.mode; });
    while (!requests.empty() && requests.back().owner.expired())
        requests.pop_back();
    // An instant request takes effect now, not at the next advance. The time is so small that a
    // timed fade at the front hardly moves.
    if (timing_is_instant(in))
        step(2.220446049250313e-16);
}

bool actor_t::fader_t::instant() const
{
    if (!requests.empty()) {
        if (timing_is_instant(requests.front().in))
            return true;
    }
    return timing_is_instant(return_timing);
}

double actor_t::fader_t::duration() const
{
    if (!requests.empty()) {
        // The front request's own length wins, then the remembered return length, then the
        // default: 0.25 for a negative mode, otherwise 0.15. step() asks instant() first, so it
        // does not divide by zero.
        const request_t& r = requests.front();
        if (const double* d = std::get_if<double>(&r.in))
            return *d;
        if (const double* d = std::get_if<double>(&return_timing))
            return *d;
        return r.mode < 0 ? 0.25 : 0.15;
    }
    if (const double* d = std::get_if<double>(&return_timing))
        return *d;
    return 0.25;
}

bool actor_t::fader_t::is_fading()
{
    drop_expired_front();
    return !requests.empty() && requests.front().apply;
}

bool actor_t::fader_t::advance(advancer::state_t& record)
{
    if (record.running)
        step(record.advance_time);
    return true;
}

void actor_t::fader_t::step(double dt)
{
    if (!level)
        return;
    drop_expired_front();
    if (!requests.empty() && requests.front().apply) {
        const request_t& r = requests.front();
        const double target = r.target;
        if (*level != target) {
            if (instant()) {
                *level = target;
            } else {
                // The length is for the full range, so going from 1 to 0.4 at 0.25 s takes 0.15 s.
                const double move = dt / duration();
                if (*level < target)
                    *level = std::min(*level + move, target);
                else
                    *level = std::max(*level - move, target);
            }
        }
        // Remembered while the request lives, as it may be gone when the way back begins.
        return_timing = r.out;
        return;
    }
    if (*level < 1.0) {
        *level = instant() ? 1.0 : std::min(*level + dt / duration(), 1.0);
        if (!requests.empty())
            return_timing = requests.front().out;
        return;
    }
    if (!requests.empty()) {
        return_timing = requests.front().out;
        return;
    }
    level.reset();
    // The actor may drop its last reference to this fader: keep it alive to the end of the step.
    if (auto owner = actor.lock()) {
        // The actor may already hold a newer fader, which must not be dropped.
        if (owner->fader.get() == this) {
            auto keep = owner->fader;
            owner->fader.reset();
        }
    }
}

void actor_t::unfade(const std::weak_ptr<void>& owner, const timing_t& in, const timing_t& out, std::int32_t mode)
{
    if (owner.expired())
        return;
    if (!fader) {
        fader = std::make_shared<fader_t>(*this);
        run_in_core(view, fader);
    }
    // Without the apply flag the request pulls the level up to 1 and, while in front, masks the
    // fades behind it.
    fader->push(owner, mode, false, in, out, 1.0);
}

// ---- timed opacity change

void actor_t::time_alpha(double a, double b, double c, double d)
{
    auto node = std::make_shared<time_alpha_t>();
    node->factor = add_opacity_factor(1.0);
    node->start = *node->factor;
    node->a = a;
    node->b = b;
    node->c = c;
    // With a 0.3, b 2, c 0.5 and d 0.4, the factor reaches 0.3 at 0.5 s, holds until 1.6 s and is
    // back at 1 at 2 s.
    node->fade_out_start = b - d;
    if (view && view->core) {
        run_in_core(view, node);
        core::own(view->core->owned(), node);
    }
}

bool time_alpha_t::advance(advancer::state_t& record)
{
    const double dt = record.advance_time;
    if (!record.running || !(dt > 0.0))
        return true;
    if (t < c) {
        t += dt;
        const double k = c == 0.0 ? 1.0 : t / c;
        double value = start + (a - start) * k;
        // The last step can pass c: at t 0.52 of 0.5, going from 1 to 0.3 would give 0.272, and
        // the clamp makes it 0.3.
        value = std::clamp(value, std::min(start, a), std::max(start, a));
        if (factor)
            *factor = value;
    } else if (t < fade_out_start) {
        t += dt;
        if (factor)
            *factor = a;
    } else if (t < b) {
        t += dt;
        const double d = b - fade_out_start;
        const double k = d == 0.0 ? 1.0 : (t - fade_out_start) / d;
        double value = a + (1.0 - a) * k;
        value = std::clamp(value, std::min(a, 1.0), std::max(a, 1.0));
        if (factor)
            *factor = value;
    } else {
        factor.reset();
        suicide();
    }
    return true;
}

// ---- floating

void actor_t::set_floating(bool on)
{
    if (!on) {
        floating.reset();
        return;
    }
    floating = std::make_shared<floating_t>(weak_from_this());
    run_in_core(view, floating);
}

bool actor_t::floating_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    auto a = actor.lock();
    // Time is not added while inverted, so the bobbing resumes where it stopped.
    if (!a || a->is_inverted())
        return true;
    time += record.advance_time;
    const float c = static_cast<float>(std::cos(time));
    // The height runs from 0.1 at time 0 to 2.1 at time pi and back, so it does not go below 0.1.
    a->center_offset.y = (1.0f - c) + 0.1f;
    a->update_display_position();
    return true;
}

} // namespace tovel::Interface
