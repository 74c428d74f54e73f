// Turn, visibility and discard orders; marker, alert and overlay orders.
#include <set>

#include "battle/act/orders.h"
#include "battle_view/act/bodies.h"
#include "battle_view/actor/creators.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::UNIT_ID;

// Builds no command nodes: it writes through the reference that leader_step_kind() returns, at the
// moment the order is run.
void turnend(turnend_t& order, execute_context_t&)
{
    if (order.reset_step)
        leader_step_kind() = 0;
}

// Takes the lead node stored in the performing context, hangs it under pred, and leaves a stopper
// in its place that awaits it. Returns null, not pred, when there is no context, no used pending
// entry or no lead node.
node_ptr on_enemy(on_enemy_t& order, interface_t& facade, const node_ptr& pred)
{
    execute_context_t* context = performing_context(order);
    if (!context || !context->pending_used || !context->lead_node)
        return nullptr;
    // The move empties the context's slot, which is refilled below with the stopper; code between
    // the two must not read context->lead_node.
    auto lead = std::move(context->lead_node);
    // The same node goes into the unit sequences and under pred, so both refer to one lead and not
    // to two copies.
    facade.get_unit_sequences()->push(lead);
    auto pushed = pred->push(lead);
    auto stopper = std::make_shared<driver::stopper_t>();
    // The stopper must list the pushed node before it becomes the new lead, since whoever takes
    // the lead next relies on that wait.
    stopper->awaited.push_back(pushed);
    context->lead_node = stopper;
    return pushed;
}

// Returns the callback node, so later orders follow the callback that was given the entries,
// unlike the orders here that return pred.
node_ptr discard(discard_t& order, interface_t& facade, const node_ptr& pred)
{
    return pred->push(facade.view->callback(order.entries));
}

// Same as discard with an optional wait in front. The returned node lies behind that wait, so the
// delay holds back later orders too.
node_ptr waited_discard(waited_discard_t& order, interface_t& facade, const node_ptr& pred)
{
    node_ptr start = pred;
    if (order.delay > 0.0)
        start = pred->push(facade.view->wait_time(order.delay));
    return start->push(facade.view->callback(order.entries));
}

node_ptr scope(scope_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.show_scope(order.scope_kind, order.owner, order.at_once));
    return pred;
}

node_ptr show(show_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.unfade_actor(UNIT_ID(order.target), order.owner, Interface::timing_t{order.fade_a},
                                   Interface::timing_t{order.fade_b}, order.fade_value));
    return pred;
}

node_ptr hide(hide_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.fade_actor(UNIT_ID(order.target), order.owner, Interface::timing_t{order.fade_a},
                                 Interface::timing_t{order.fade_b}, order.fade_value, order.fade_time));
    return pred;
}

// Pushes each fade directly on pred, so the fades are siblings and none waits for another; an
// empty list pushes nothing.
node_ptr hides(hides_t& order, interface_t& facade, const node_ptr& pred)
{
    for (const auto& [unit, time, owner] : order.entries) {
        // The entry does not keep its owner alive, so a unit whose owner has gone by now is
        // skipped.
        if (owner.expired())
            continue;
        pred->push(Interface::make_fade_command(facade.view, UNIT_ID(unit), owner, Interface::timing_t{order.fade},
                                                Interface::timing_t{false}, -1, time));
    }
    return pred;
}

node_ptr marker(marker_t& order, interface_t& facade, const node_ptr& pred)
{
    // The set drops duplicate units. An empty detected list still sends an update, with an empty
    // set.
    std::set<UNIT_ID> units;
    for (const auto u : order.detected)
        units.insert(UNIT_ID(u));
    return pred->push(facade.update_markers(units));
}

node_ptr marker_blind(marker_blind_t& order, interface_t&, const node_ptr& pred)
{
    return pred->push(Interface::make_marker_hold_command(order.blind));
}

// The radar update is chained after the marker state when one is set, and its node is returned so
// that later orders follow both.
node_ptr upd_marker(upd_marker_t& order, interface_t& facade, const node_ptr& pred)
{
    node_ptr node = pred;
    if (order.set_state)
        node = node->push(facade.view->set_marker_state(order.state));
    return node->push(Interface::make_radar_update_command(facade.view, order.reveal != 0));
}

node_ptr show_alert(show_alert_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.view->show_alert(order.on));
    return pred;
}

node_ptr show_anacoustic(show_anacoustic_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.view->show_anacoustic(order.on));
    return pred;
}

node_ptr restore_the_world(restore_the_world_t&, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.view->music_command(2));
    return pred;
}

node_ptr show_loss(show_loss_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.show_loss(order.loss, false));
    return pred;
}

node_ptr show_dark(show_dark_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.view->set_darkness(order.key, order.level));
    return pred;
}

} // namespace

// Turn end goes in through run because it takes an execute context; the others go through perform
// because they take the interface and a predecessor node and return the node to continue from. A
// new body must be added here to be reached through the table.
void add_view_bodies(body_table_t& table)
{
    table.run(&turnend);
    table.perform(&on_enemy);
    table.perform(&discard);
    table.perform(&waited_discard);
    table.perform(&scope);
    table.perform(&show);
    table.perform(&hide);
    table.perform(&hides);
    table.perform(&marker);
    table.perform(&marker_blind);
    table.perform(&upd_marker);
    table.perform(&show_alert);
    table.perform(&show_anacoustic);
    table.perform(&restore_the_world);
    table.perform(&show_loss);
    table.perform(&show_dark);
}

} // namespace tovel::battle::act
