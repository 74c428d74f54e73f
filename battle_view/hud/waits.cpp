// The view's waiting nodes and the action timeline.
#include "battle_view/hud/waits.h"

#include <cstdio>
#include <string>
#include <utility>

#include "battle_view/actor/actor.h"
#include "engine/driver/describe.h"
#include "puppet/puppet.h"

#include "battle_view/hud/interface.h"
#include "battle_view/hud/tokens.h"
#include "battle_view/hud/view.h"
#include "engine/core/adv_host.h"
#include "engine/core/core.h"

namespace tovel::Interface {

namespace {

// Whether the core still advances the actor's puppet: a command advanced with its puppet moves
// only while it does.
bool puppet_advanced(const implement_t* view, actor_t& actor)
{
    puppet::puppet_t* body = actor.puppet();
    // A command can outlive its actor's body, so both a missing body and one that tests false
    // count as not advanced.
    if (!body || !*body)
        return false;
    // The body is matched by address against the core's advancer list. The walk visits the whole
    // list, so `found` has to stay true once it is set.
    const advancer::node_t* wanted = body->get();
    bool found = false;
    if (view && view->core)
        view->core->advance_nodes().for_each([&](advancer::node_t& node) { found = found || &node == wanted; });
    return found;
}

// What a view step still waits on, for the log of a presentation that does not end.
std::string tell_step(const driver::node_t& node)
{
    std::string out;
    auto add = [&out](const std::string& text) {
        if (!text.empty())
            out += (out.empty() ? "" : ", ") + text;
    };
    // The order of these casts matters: `wait_finish_t` derives from `wait_watch_t` through
    // `odd_t` and hands it an empty reference, so if tested later it would be reported as "its
    // watched object gone".
    if (const auto* time = dynamic_cast<const wait_time_t*>(&node)) {
        char left[48];
        std::snprintf(left, sizeof left, "%.3f s left", time->remaining);
        add(left);
    } else if (const auto* finish = dynamic_cast<const wait_finish_t*>(&node)) {
        const auto live = finish->node.lock();
        add(!live                  ? "its step gone"
            : live->is_finished() ? "its step finished"
                                  : "its step " + driver::type_name(*live) + (live->is_attached() ? " running" : " not started"));
    } else if (const auto* watch = dynamic_cast<const wait_watch_t*>(&node)) {
        add(watch->watched.expired() ? "its watched object gone" : "its watched object held");
    } else if (const auto* watches = dynamic_cast<const waits_watch_t*>(&node)) {
        std::size_t held = 0;
        for (const auto& w : watches->watched)
            held += w.expired() ? 0 : 1;
        add(std::to_string(held) + " watched objects held");
    }
    // These tests stand outside the chain above, so a step can get its unit and its arguments
    // added whichever wait class it matched, or none.
    if (const auto* command = dynamic_cast<const sustained_actor_command_t*>(&node)) {
        add("unit " + std::to_string(command->unit));
        if (command->started) {
            const auto actor = command->actor.lock();
            add(actor ? "its actor alive" : "its actor gone");
            // Only a command that is itself an advancer node can be held up by its puppet, hence
            // the extra cast.
            if (actor && command->advance_with_puppet && dynamic_cast<const advancer::node_t*>(command))
                add(puppet_advanced(command->view, *actor) ? "advanced with its puppet"
                                                           : "advanced with its puppet, which the core no longer advances");
        }
    }
    if (const auto* command = dynamic_cast<const command_t*>(&node))
        add(command->args);
    return out;
}

// The log of a presentation that does not end says what each view step waits on.
[[maybe_unused]] const bool step_teller_set = (driver::set_step_teller(&tell_step), true);

} // namespace

// Joins the core's advancer list at the start of the step; without a view or a core nothing is
// pushed. The cast goes sideways, from the driver base to the advancer base of the same object.
void waiting_command_t::on_attach()
{
    const auto keep = shared_from_this();
    if (view && view->core)
        view->core->advance_nodes().push(std::dynamic_pointer_cast<advancer::node_t>(keep));
}

// Asks `over` once a frame while the step is attached and unfinished. The result is true on every
// path, so the end of a wait shows only through `finish()`.
bool waiting_command_t::advance(advancer::state_t& record)
{
    if (is_finished() || !is_attached())
        return true;
    // Holds the node until the function returns, since `over` or `finish()` may let go of other
    // references to it.
    const auto keep = shared_from_this();
    if (over(record))
        finish();
    return true;
}

bool wait_time_t::over(advancer::state_t& record)
{
    if (!record.running)
        return false;
    // With 0.05 s and frames of 0.02 s the rest goes 0.03, 0.01, -0.01, so the third running frame
    // ends the wait and the overshoot is dropped. The negated comparison also ends a wait whose
    // rest is NaN.
    remaining -= record.advance_time;
    return !(remaining > 0.0);
}

bool wait_watch_t::over(advancer::state_t& record)
{
    return record.running && watched.expired();
}

bool wait_finish_t::over(advancer::state_t& record)
{
    if (!record.running)
        return false;
    // A node that no longer exists counts as finished, so a dropped sequence cannot hold this wait
    // forever.
    auto live = node.lock();
    if (live && !live->is_finished())
        return false;
    // `then` is emptied before it is called, so it runs at most once even if the call leads back
    // here. It runs before `advance` marks this step finished.
    if (then)
        std::exchange(then, nullptr)();
    return true;
}

bool waits_watch_t::over(advancer::state_t& record)
{
    if (!record.running)
        return false;
    // Entries leave from the back only, which is enough because an expired reference never
    // revives. Of three with the first and third gone, one is popped and the second blocks; once
    // that goes too, the last two leave in one frame.
    while (!watched.empty() && watched.back().expired())
        watched.pop_back();
    return watched.empty();
}

bool wait_adv_t::over(advancer::state_t& record)
{
    // Looks at the input flag, not at `running` as the other waits do. A missing view or scene
    // host then counts as nothing pending.
    if (!record.input_enabled)
        return false;
    return !view || !view->scene_host || !view->scene_host->pending();
}

std::shared_ptr<driver::node_t> implement_t::wait_time(double seconds)
{
    return std::make_shared<wait_time_t>(this, seconds);
}

std::shared_ptr<wait_watch_t> implement_t::wait_watch(const std::shared_ptr<void>& watched)
{
    return with_args(std::make_shared<wait_watch_t>(this, std::weak_ptr<void>(watched)),
                     arg_list("wait_watch", "watched", std::weak_ptr<void>(watched)));
}

std::shared_ptr<wait_watch_t> implement_t::wait_watch(std::weak_ptr<void> watched)
{
    // The argument record is taken before the move, which would leave `watched` empty; within one
    // call expression the order of the two would not be fixed.
    const command_args_t args = arg_list("wait_watch", "watched", watched);
    return with_args(std::make_shared<wait_watch_t>(this, std::move(watched)), args);
}

std::shared_ptr<odd_t> implement_t::odd(const std::shared_ptr<void>& watched)
{
    return with_args(std::make_shared<odd_t>(this, std::weak_ptr<void>(watched)),
                     arg_list("odd", "watched", std::weak_ptr<void>(watched)));
}

std::shared_ptr<driver::node_t> implement_t::waits_watch(std::vector<std::weak_ptr<const void>> watched)
{
    const command_args_t args = arg_list("waits_watch", "watched", watched);
    return with_args(std::make_shared<waits_watch_t>(this, std::move(watched)), args);
}

std::shared_ptr<driver::node_t> implement_t::wait_adv() { return std::make_shared<wait_adv_t>(this); }

std::shared_ptr<callback_t> implement_t::callback(std::shared_ptr<void> object)
{
    const command_args_t args = arg_list("keep", "held", object);
    // The lambda is mutable so that running it can drop its own captured reference; the object
    // goes then, not when the node is destroyed.
    return with_args(std::make_shared<callback_t>(this, [held = std::move(object)]() mutable { held.reset(); }), args);
}

std::shared_ptr<callback_t> implement_t::callback(std::vector<std::shared_ptr<void>> objects)
{
    const command_args_t args = arg_list("keep", "held", objects);
    return with_args(std::make_shared<callback_t>(this, [held = std::move(objects)]() mutable { held.clear(); }), args);
}

std::shared_ptr<callback_t> implement_t::callback(std::function<void()> action)
{
    // Records only whether there is a function, and must read that before the move.
    const command_args_t args = arg_list("invoke", "function", bool(action));
    return with_args(std::make_shared<callback_t>(this, std::move(action)), args);
}

// Each new time hangs its own wait directly on `first_start`, so 0.5 and 1.2 are both counted from
// the start, not one after the other. Times are matched as exact doubles: 0.1 + 0.2 and 0.3 make
// two waits. `first_start` and `facade` must be set.
std::shared_ptr<driver::node_t> timeline_t::node_at(double time)
{
    auto found = first.find(time);
    if (found != first.end())
        return found->second;
    auto pushed = first_start->push(facade->view->wait_time(time));
    first.emplace(time, pushed);
    return pushed;
}

// A track without a start node is skipped. The maps are cleared because their waits were counted
// from the old starts: after `advance(1.0)`, `node_at(0.5)` lies about 1.5 s behind the earlier
// start.
void timeline_t::advance(double time)
{
    if (second_start)
        second_start = second_start->push(facade->view->wait_time(time));
    if (first_start)
        first_start = first_start->push(facade->view->wait_time(time));
    first.clear();
    second.clear();
}

// The callback behind `node` holds the token and the shared watch only observes it. When the
// callback runs, or its chain is dropped unrun, the token dies and the watch ends on the next
// running frame.
std::shared_ptr<driver::node_t> timeline_t::join_shared(const std::shared_ptr<driver::node_t>& node)
{
    auto token = make_token();
    node->push(facade->view->callback(std::shared_ptr<void>(token)));
    return facade->view->get_shared_state()->push(facade->view->wait_watch(std::shared_ptr<void>(token)));
}

} // namespace tovel::Interface
