// Movement orders: a unit's step to the next cell in time with the leader, a step on the spot,
// and an immediate placement.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/act/orders.h"
#include "battle_view/act/bodies.h"
#include "battle_view/act/movement.h"
#include "battle_view/actor/creators.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::UNIT_ID;

// Each command is pushed on the one before it, so the turn comes before the run and the camera
// token's callback comes after it.
void move(move_t& order, execute_context_t& context)
{
    auto& facade = *context.facade;
    auto& view = *facade.view;
    const UNIT_ID unit = UNIT_ID(order.target);
    node_ptr node = context.begin_move(order.target);
    const bool diagonal = (order.direction & 1) != 0;
    // For a leader this call also stores its step kind, so a follower's default time depends on
    // the leader's order having run first.
    const double t = step_time(order.step_time, diagonal, order.leader, order.speed_level);
    std::shared_ptr<int> token;
    if (order.hold_camera) {
        token = Interface::make_token();
        node = node->push(facade.stack_on_core(std::weak_ptr<void>(token)));
    }
    if (order.look_unit != 0)
        node = node->push(facade.look_at_unit(UNIT_ID(order.look_unit)));
    node = node->push(facade.set_actor_direction(unit, std::uint32_t(order.direction), false, false));
    // The run goes by the distance it covers: a diagonal cell is sqrt(2) cells away.
    node = node->push(facade.run(unit, order.cell.x, order.cell.y, diagonal ? t / std::sqrt(2.0) : t));
    if (token)
        node->push(view.callback(std::shared_ptr<void>(std::move(token))));
}

// Two tokens tie the unit's track to the shared state: b is signalled after the turn and starts
// the hold there, and a comes back when the hold is over.
void still(still_t& order, execute_context_t& context)
{
    auto& facade = *context.facade;
    auto& view = *facade.view;
    const UNIT_ID unit = UNIT_ID(order.target);
    auto a = Interface::make_token();
    auto b = Interface::make_token();
    const double length = facade.motion_length(unit, make_shared_u8string("RUN2", 4));
    node_ptr node = context.begin_move(order.target);
    if (order.direction != -1)
        node = node->push(facade.set_actor_direction(unit, std::uint32_t(order.direction), false, false));
    node->push(view.callback(std::shared_ptr<void>(b)));
    if (order.run)
        node->push(facade.play_state_motion(unit, 111, std::weak_ptr<void>(a), nullptr, false));
    else
        node->push(view.wait_watch(std::shared_ptr<void>(a)));
    node->push(view.wait_time(0.275));
    view.get_shared_state()
        ->push(view.wait_watch(std::shared_ptr<void>(b)))
        ->push(view.wait_time(still_hold(length)))
        ->push(view.callback(std::shared_ptr<void>(a)));
}

node_ptr imm_move(imm_move_t& order, interface_t& facade, const node_ptr& pred)
{
    const UNIT_ID unit = UNIT_ID(order.target);
    pred->push(facade.set_actor_direction(unit, std::uint32_t(order.direction), false, false))
        ->push(facade.move_to_cell(unit, order.cell.x, order.cell.y))
        ->push(Interface::make_subside_command(facade.view, unit, double(std::numeric_limits<float>::max())));
    // Commands pushed on the returned node start beside the placement, not after it, because pred
    // is handed back and not the chain's end.
    return pred;
}

} // namespace

double step_time(double given, bool diagonal, bool leader, std::int32_t speed_level)
{
    const double root2 = std::sqrt(2.0);
    double t;
    if (!std::isnan(given)) {
        t = diagonal ? given / root2 : given;
    } else {
        t = 0.25;
        const std::int32_t kind = leader_step_kind();
        // A follower whose step kind differs from the leader's last one gets another default:
        // diagonal after straight takes 0.25 / 1.414 = 0.177 s, straight after diagonal 0.354 s.
        // Kind 0, which no step writes, leaves 0.25.
        if (!leader && kind != 0 && ((kind > 0) != diagonal))
            t = diagonal ? 0.25 / root2 : 0.25 * root2;
        // Speed levels shorten the default alone, an unadjusted 0.25 s to 0.1225 s or about 0.081
        // s; a given time is not scaled by them.
        if (speed_level == 1)
            t *= 0.49;
        else if (speed_level == 2)
            t *= 0.3233333333333333;
    }
    if (leader)
        leader_step_kind() = diagonal ? 1 : -1;
    else
        t *= 0.9999;
    return t;
}

// A motion of 1.0 s gives 0.5, one of 0.6 s gives 0.375 and one of 0.3 s gives 0.3, since the
// outer min keeps the hold within the motion.
double still_hold(double run2_length) { return std::min(run2_length, std::max(run2_length * 0.5, 0.375)); }

void add_movement_bodies(body_table_t& table)
{
    table.run(&move);
    table.run(&still);
    table.perform(&imm_move);
}

} // namespace tovel::battle::act
