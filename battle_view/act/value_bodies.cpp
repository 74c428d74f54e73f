// Unit value orders: hit points, technique and drive points, levels and valet turns shown on the
// panels, the footers and as pop-up numbers.
#include <cmath>

#include "battle/act/orders.h"
#include "battle_view/act/bodies.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/singly.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::UNIT_ID;

// Returns pred itself, so an order chained after this one starts beside the delay and the number
// instead of waiting for them.
node_ptr pop_hp(pop_hp_t& order, interface_t& facade, const node_ptr& pred)
{
    const std::int32_t shown = order.values.shown_change();
    node_ptr start = pred;
    // With no delay the number hangs straight from pred; otherwise only the number, not the
    // returned node, sits behind the wait.
    if (order.delay > 0.0)
        start = pred->push(facade.view->wait_time(order.delay));
    start->push(facade.pop_number(order.rect, UNIT_ID(order.target), double(shown), order.shown));
    return pred;
}

node_ptr change_hp(change_hp_t& order, interface_t& facade, const node_ptr& pred)
{
    node_ptr start = pred;
    if (order.delay > 0.0)
        start = pred->push(facade.view->wait_time(order.delay));
    const UNIT_ID unit = UNIT_ID(order.target);
    // The player test wins if both flags are set. A unit that is neither gets no panel update,
    // only the footer number and the optional pop-up.
    if (order.player)
        start->push(facade.set_pc_hp(order.values.after, order.values.maximum, false));
    else if (order.valet)
        start->push(facade.set_valet_hp(unit, order.values.after, order.values.maximum, false));
    start->push(facade.set_footer_number(unit, order.values.after, order.values.maximum,
                                                      order.values.kind));
    const std::int32_t shown = order.values.shown_change();
    // The zero test and the printed number use shown_change(), while the last argument tests the
    // raw change for being below zero. An order whose shown change is 0 still refreshes the panel
    // and footer but pops nothing.
    if (order.pop && shown != 0)
        start->push(facade.pop_number(order.rect, unit, double(shown), order.values.change < 0.0));
    return pred;
}

node_ptr change_tp(change_tp_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.set_tp(UNIT_ID(order.target), order.first, order.second, order.flag));
    return pred;
}

node_ptr change_dp(change_dp_t& order, interface_t& facade, const node_ptr& pred)
{
    pred->push(facade.view->update_dp_values(order.dp, false));
    return pred;
}

// Pushes no command; handing pred back lets the next order attach where this one would have.
node_ptr change_valet_turn(change_valet_turn_t&, interface_t&, const node_ptr& pred) { return pred; }

// Takes one of three routes: player or valet panels, a staged look at the cell, or just the
// footer. They return different nodes, so how long the next order waits depends on the route.
node_ptr change_lv(change_lv_t& order, interface_t& facade, const node_ptr& pred)
{
    // Moved out of the order so that it lives in this call. The look route passes it on to a
    // callback near the chain's end; the other two routes let it go on return.
    auto held = std::move(order.held);
    const UNIT_ID unit = UNIT_ID(order.target);
    auto& view = *facade.view;
    // Captures by reference and builds a new command per call, so it must be used before this
    // function returns.
    auto footer = [&] {
        return facade.set_footer_number(unit, order.after, order.maximum,
                                                     order.footer_kind);
    };
    if (order.player || order.valet) {
        node_ptr level = order.player ? pred->push(facade.set_pc_level(order.level))
                                      : pred->push(view.set_valet_level(unit, order.level));
        node_ptr refresh = order.player ? level->push(facade.set_pc_hp(order.after, order.maximum, false))
                                        : level->push(facade.set_valet_hp(unit, order.after, order.maximum, false));
        // The level-up pop and the footer are siblings under refresh, and refresh is what gets
        // returned, so later orders wait for neither.
        if (order.gained > 0)
            refresh->push(facade.pop_levelup(order.rect, unit, order.sound));
        refresh->push(footer());
        return refresh;
    }
    if (order.look_unit != 0) {
        // Every step is pushed on the previous one, so the route runs strictly in sequence. The
        // two waits alone put 0.5 + 0.75 = 1.25 between the look and the release of held.
        node_ptr node = pred->push(view.release_look_target());
        node = node->push(facade.look_at_cell(order.rect, std::nanf("")));
        node = node->push(view.wait_time(0.5));
        node = node->push(footer());
        if (!order.text.empty())
            node = node->push(facade.log(order.serial, order.text));
        const UNIT_ID look = UNIT_ID(order.look_unit);
        // The look > 0 test comes first, so the flag is asked only for a positive id; anything
        // else plays effect 81.
        const std::int32_t effect = (look > 0 && facade.is_actor_flagged(look)) ? 82 : 81;
        node = node->push(facade.play_singly_effect(effect, nullptr, unit, &order.rect));
        node = node->push(view.wait_time(0.75));
        node = node->push(view.callback(std::move(held)));
        // A look_unit of -1 takes this route but leaves the view at the cell, with no final look
        // at a unit.
        if (order.look_unit != -1)
            node = node->push(facade.look_at_unit(look));
        return node;
    }
    pred->push(footer());
    return pred;
}

} // namespace

void add_value_bodies(body_table_t& table)
{
    table.perform(&pop_hp);
    table.perform(&change_hp);
    table.perform(&change_tp);
    table.perform(&change_dp);
    table.perform(&change_valet_turn);
    table.perform(&change_lv);
}

} // namespace tovel::battle::act
