// The defeat of a unit: its dying motion, the "kill" or "seize" scene with the wait for it, the
// wait for the motion, the actor taken out of play and the defeat mark; and the lighter form
// without the scene.
#include "battle_view/act/defeat.h"

#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/act/motion.h"
#include "battle_view/act/bodies.h"
#include "battle_view/hud/view_services.h"
#include "data/info_records.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::UNIT_ID;

// The waits the kind's record asks for: {wait for the motion, exactly its length}.
std::pair<bool, bool> motion_waits(std::uint32_t kind_id)
{
    // A kind without a record asks for no wait at all, so the removal then follows without the
    // motion's length being counted.
    const info::unitinf_t* record = tables::btUnit.find(std::int32_t(kind_id));
    if (!record)
        return {false, false};
    return {record->waits_for_dead_motion(), record->dead_motion_exact()};
}

node_ptr dead_to_hide(dead_to_hide_t& order, interface_t& facade, const node_ptr& pred)
{
    const auto [wait_motion, exact_wait] = motion_waits(order.kind_id);
    node_ptr ignored;
    present_defeat(ignored, facade, pred, UNIT_ID(order.target), order.kind_id, order.rect, order.no_request,
                   order.result_flag, order.no_motion, Interface::make_token(), order.kind, wait_motion, exact_wait);
    // The caller gets the node it passed in, not the end of the defeat. Later commands of a piled
    // unit therefore start beside the defeat instead of after its removal.
    return pred;
}

node_ptr dead_to_hide_like(dead_to_hide_like_t& order, interface_t& facade, const node_ptr& pred)
{
    const auto [wait_motion, exact_wait] = motion_waits(order.kind_id);
    node_ptr start = pred;
    // A positive delay moves the whole chain behind a wait; zero or less starts it directly at the
    // predecessor.
    if (order.delay > 0.0)
        start = pred->push(facade.view->wait_time(order.delay));
    node_ptr ignored;
    present_defeat_like(ignored, facade, start, UNIT_ID(order.target), 0, order.no_motion, Interface::make_token(),
                        wait_motion, exact_wait);
    return pred;
}

node_ptr motion_wait(interface_t& facade, const node_ptr& node, UNIT_ID unit, bool exact)
{
    // The length is that of state motion 7, the one the defeat plays. For a length of 1.2 seconds
    // the wait is 1.2 when exact and 1.7 otherwise.
    const double length = facade.state_motion_length(unit, 7);
    return node->push(facade.view->wait_time(exact ? length : length + 0.5));
}

} // namespace

void present_defeat(node_ptr& out, interface_t& facade, const node_ptr& start, UNIT_ID unit, std::uint32_t kind_id,
                    const stratum::grid_rect_t& rect, bool no_request, bool result_flag, bool no_motion,
                    const std::shared_ptr<int>& token, std::int32_t kind, bool wait_motion, bool exact_wait)
{
    auto& view = *facade.view;
    node_ptr result = start;
    if (!no_motion) {
        // The motion is a side branch: `result` stays at `start`, so the scene or the wait begins
        // together with the motion. The motion command gets only a weak reference to the token,
        // while the command behind it gets a strong one.
        if (kind != 3)
            start->push(facade.play_state_motion(unit, 7, std::weak_ptr<void>(token), nullptr, false))
                ->push(facade.keep_with_actor(unit, std::shared_ptr<void>(token)));
        if (!no_request) {
            const std::uint32_t param = kind_id;
            const bool result_value = kind <= 0 ? result_flag : (kind == 1 || kind == 4);
            // Both values are captured by copy because the setter can run after this call has
            // returned and its parameters are gone.
            auto setter = [param, result_value]() {
                const auto& set = Interface::view_services().set_var;
                if (!set)
                    return;
                set("BtlParam", param);
                set("BtlResult", result_value ? 1u : 0u);
            };
            result = result->push(facade.request_scene(kind <= 0 ? "kill" : "seize", setter, nullptr));
            // Chaining the wait for the scene into `result` is what holds back the motion wait and
            // the removal until the scene is over.
            result = result->push(view.wait_adv());
        }
        // After a scene the motion's length is counted from the scene's end. With no_request set,
        // it is counted from the motion's own start.
        if (wait_motion)
            result = motion_wait(facade, result, unit, exact_wait);
    }
    // The mark does not advance `result`, so it plays beside the removal. It stands outside the
    // no_motion test and appears for a defeat without motion too.
    if (kind == 4 || kind == 5)
        result->push(facade.play_singly_effect(31, nullptr, unit, &rect));
    result = result->push(facade.dead(unit, no_motion))->push(view.callback(std::shared_ptr<void>(token)));
    out = result;
}

void present_defeat_like(node_ptr& out, interface_t& facade, const node_ptr& start, UNIT_ID unit, std::int32_t,
                         bool no_motion, const std::shared_ptr<int>& token, bool wait_motion, bool exact_wait)
{
    node_ptr result = start;
    if (!no_motion && wait_motion)
        result = motion_wait(facade, result, unit, exact_wait);
    out = result->push(facade.dead(unit, no_motion))->push(facade.view->callback(std::shared_ptr<void>(token)));
}

void present_defeat_like_so(dead_to_hide_like_so& so, interface_t& facade, Interface::timeline_t& line,
                            const timing_t& timing)
{
    node_ptr node = line.node_at(timing.t8);
    const UNIT_ID unit = UNIT_ID(so.unit);
    // The short form creates no token, since no motion is played that would need one.
    if (!so.full) {
        node->push(facade.dead(unit, so.no_motion));
        return;
    }
    const std::shared_ptr<int> token = Interface::make_token();
    if (!so.no_motion) {
        node->push(facade.play_state_motion(unit, 7, std::weak_ptr<void>(token), nullptr, false))
            ->push(facade.keep_with_actor(unit, std::shared_ptr<void>(token)));
        // Only the first of the record's two answers is used here. The wait is the inexact one, so
        // the half second is added whatever the record says.
        if (motion_waits(so.kind_id).first)
            node = motion_wait(facade, node, unit, false);
    }
    node->push(facade.dead(unit, so.no_motion))->push(facade.view->callback(std::shared_ptr<void>(token)));
}

void add_defeat_bodies(body_table_t& table)
{
    table.perform(&dead_to_hide);
    table.perform(&dead_to_hide_like);
}

} // namespace tovel::battle::act
