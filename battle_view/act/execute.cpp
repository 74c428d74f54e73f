// Executing an order list, the execution context, and the shared execution of the toppable
// orders: how each order chooses the node after which its commands start.
#include "battle_view/act/execute.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle_view/act/bodies.h"
#include "battle_view/act/part_bodies.h"
#include "battle_view/hud/view_effects.h"
#include "battle_view/hud/waits.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle::act {

namespace {

// The table is built on the first call and shared by all later ones, so a body must be added in
// one of these functions to be found.
body_table_t& bodies()
{
    static body_table_t table = [] {
        body_table_t t;
        add_view_bodies(t);
        add_value_bodies(t);
        add_actor_bodies(t);
        add_defeat_bodies(t);
        add_movement_bodies(t);
        add_action_bodies(t);
        return t;
    }();
    return table;
}

// A node that has finished: commands pushed behind it start at once, beside everything running
// in the container it was pushed into.
node_ptr started_in(driver::container_t* container, Interface::implement_t& view)
{
    return container->push(view.callback(std::function<void()>{}));
}

void execute_toppable(toppable_t& order, execute_context_t& context)
{
    if (!order.is_effective())
        return;
    auto& facade = *context.facade;
    auto& view = *facade.view;
    const bool has_units = order.unit != 0 || !order.more_units.empty();
    // Only this one unit is looked up for a predecessor, even when the order names several.
    const unit_id_t first = order.unit != 0 ? order.unit : (has_units ? order.more_units.front() : 0);
    node_ptr pred;
    if (has_units && order.pile) {
        // A stored null node counts as missing, and the order then gathers its units afresh.
        auto found = context.nodes.find(first);
        if (found != context.nodes.end() && found->second)
            pred = found->second;
    }
    if (!pred) {
        // Folds the single unit into the list, so that unit 7 with {8, 9} becomes unit 0 with {8,
        // 9, 7}. The order itself changes, and the body sees this form. It is skipped when a
        // predecessor was found above.
        if (order.unit != 0 && !order.more_units.empty()) {
            order.more_units.push_back(order.unit);
            order.unit = 0;
        }
        std::vector<Interface::UNIT_ID> units;
        if (order.unit != 0)
            units.push_back(Interface::UNIT_ID(order.unit));
        for (const unit_id_t u : order.more_units)
            units.push_back(Interface::UNIT_ID(u));
        if (has_units && order.wait) {
            // The token ties two containers together. The order's commands start behind a node in
            // the shared state that watches the token, while the callback queued behind the units'
            // gathered commands carries it.
            auto token = Interface::make_token();
            pred = view.get_shared_state()->push(view.wait_watch(std::shared_ptr<void>(token)));
            auto gather = facade.gather_actor_commands(order.container_kind == 2 ? 0 : 1, units);
            gather->push(view.callback(std::shared_ptr<void>(std::move(token))));
        } else if (has_units) {
            pred = facade.gather_actor_commands(0, units);
        } else if (order.wait) {
            pred = started_in(view.get_shared_state(), view);
        } else {
            pred = view.get_unit_sequences()->gather_all();
        }
    }
    // The lookup uses the order's dynamic type, so a derived class needs its own entry. Without
    // one, `out` stays null and no node is recorded.
    const auto found = bodies().performs.find(std::type_index(typeid(order)));
    node_ptr out;
    if (found != bodies().performs.end()) {
        order.context = &context;
        // The context pointer is valid only while the body runs. Clearing it in a destructor also
        // covers a body that throws, so performing_context never returns a context left over from
        // an earlier run.
        struct clear_t {
            toppable_t& o;
            ~clear_t() { o.context = nullptr; }
        } clear{order};
        out = found->second(order, facade, pred);
    }
    // Only piled orders record their end. A null result keeps the units' older nodes, so later
    // orders still chain behind those.
    if (has_units && order.pile && out) {
        if (order.unit != 0)
            context.nodes[order.unit] = out;
        for (const unit_id_t u : order.more_units)
            context.nodes[u] = out;
    }
}

void run_order(order_t& order, execute_context_t& context)
{
    if (auto* toppable = dynamic_cast<toppable_t*>(&order)) {
        execute_toppable(*toppable, context);
        return;
    }
    // An order class without an entry is skipped silently.
    const auto found = bodies().runs.find(std::type_index(typeid(order)));
    if (found != bodies().runs.end())
        found->second(order, context);
}

} // namespace

execute_context_t* performing_context(const toppable_t& order) { return order.context; }

execute_context_t::execute_context_t(Interface::interface_t* facade_) : facade(facade_) {}

execute_context_t::~execute_context_t()
{
    // An exception leaving a destructor would end the program, so failures are logged instead.
    // After an earlier finish, this call does nothing.
    try {
        finish();
    } catch (const std::exception& e) {
        log_printf_utf8("the end of an order list failed: %s\n", e.what());
    } catch (...) {
        log_printf_utf8("the end of an order list failed\n");
    }
}

void execute_context_t::finish()
{
    if (finished_)
        return;
    // Set before the work, so a finish that throws halfway is not repeated by the destructor.
    finished_ = true;
    if (!facade)
        return;
    auto* units = facade->get_unit_sequences();
    // The camera's return is queued before the token's release. Without unit sequences neither is
    // queued, and the state is simply dropped below.
    if (camera_touched && units)
        restore_camera(units->gather_all());
    if (pending && units)
        flush_pending(units->gather_all());
    pending.reset();
    moved_units.clear();
    segment_last.reset();
    lead_node.reset();
    second_lead_node.reset();
    nodes.clear();
}

void execute_context_t::restore_camera(const node_ptr& node)
{
    if (!camera_touched)
        return;
    // Cleared first, so each touch of the camera is answered by at most one return.
    camera_touched = false;
    node->push(facade->view->release_look_target())->push(facade->look_at_cell(camera_rect, std::nanf("")));
}

bool execute_context_t::flush_pending(const node_ptr& node)
{
    if (!pending)
        return false;
    // The callback gets its own reference, which keeps the token alive after the context lets go
    // of it here.
    node->push(facade->view->callback(std::shared_ptr<void>(pending)));
    pending.reset();
    return true;
}

void execute_context_t::defer_release(const node_ptr& node, unit_id_t unit, Interface::actor_node_producer_t producer)
{
    // Each deferral releases the one before: a first unit waits on token 1, and the second call
    // queues the release of token 1 on its node and makes token 2. The last token is left to
    // finish, unless someone flushes it earlier.
    flush_pending(node);
    if (!producer)
        return;
    if (!pending)
        pending = std::make_shared<int>(0);
    // The command holds the token weakly; a strong reference here would keep it alive by itself
    // and the release could not be noticed.
    node->push(Interface::make_deferred_actor_command(facade->view, Interface::UNIT_ID(unit), std::move(producer),
                                                      std::weak_ptr<void>(pending)));
    pending_used = true;
}

std::pair<unit_id_t, bool> execute_context_t::begin_segment(std::int32_t kind, unit_id_t unit, std::int32_t group)
{
    // True only for a unit that has moved since the last segment of another kind, because such a
    // segment empties the set.
    const bool already = kind == 1 && moved_units.count(unit) != 0;
    // The previous unit matters when the kind changes, and between two actions. A move of 5
    // followed by a move of 6 gives 0; an action of 6 after either a move or an action of 5 gives
    // 5.
    const unit_id_t previous = (segment_kind == kind && kind != 2) ? 0 : segment_unit;
    segment_unit = unit;
    segment_kind = kind;
    segment_group = group;
    // A new segment forgets the old start, so begin_action cannot join an action to a segment that
    // is over.
    segment_last.reset();
    if (kind == 1)
        moved_units.insert(unit);
    else
        moved_units.clear();
    return {previous, already};
}

node_ptr execute_context_t::close_segment(node_ptr node, unit_id_t unit, bool skip_lead, bool second_lead)
{
    if (!skip_lead) {
        // A second lead that was asked for but is not set falls back to the first.
        const node_ptr& lead = (second_lead && second_lead_node) ? second_lead_node : lead_node;
        if (lead) {
            // The lead starts behind the node, and the stopper waits for it, so the unit's own
            // commands begin only after the lead is done.
            auto stopper = std::make_shared<driver::stopper_t>();
            stopper->awaited.push_back(lead);
            node->push(lead);
            node = node->push(stopper);
        }
    }
    // Recorded for piled orders, which then chain behind this segment's start for the unit.
    nodes[unit] = node;
    return node;
}

node_ptr execute_context_t::begin_move(unit_id_t unit)
{
    last_kind = 1;
    const auto [previous, already] = begin_segment(1, unit, 0);
    std::vector<Interface::UNIT_ID> units{Interface::UNIT_ID(unit)};
    if (previous != 0 && previous != unit)
        units.push_back(Interface::UNIT_ID(previous));
    node_ptr node;
    // The first move of a unit waits until the gathered commands finish. A repeated move, or one
    // with no_hold set, goes straight behind them, so consecutive steps run on without a stop.
    if (!already && no_hold == 0) {
        auto gathered = facade->gather_actor_commands(1, units);
        auto watch = std::make_shared<Interface::wait_finish_t>(facade->view, gathered);
        node = facade->get_unit_sequences()->push(watch);
    } else {
        // no_hold serves one segment only and is used up here.
        no_hold = 0;
        node = facade->gather_actor_commands(0, units);
    }
    return close_segment(node, unit, false, false);
}

node_ptr execute_context_t::begin_action(unit_id_t actor, const std::vector<unit_id_t>& targets, std::int32_t group,
                                         bool no_wait)
{
    const std::int32_t previous_kind = last_kind;
    last_kind = 2;
    node_ptr start;
    // Group 0 never shares a segment. The start is held weakly, so if its node is already gone the
    // action opens a new segment.
    if (group != 0 && group == segment_group && segment_kind == 2)
        start = segment_last.lock();
    if (!start) {
        // Saved because begin_segment overwrites the kind, which the pause after a movement still
        // needs.
        const std::int32_t segment_before = segment_kind;
        const auto [previous, already] = begin_segment(2, actor, group);
        (void)already;
        std::vector<Interface::UNIT_ID> units{Interface::UNIT_ID(actor)};
        // With no_wait only the actor is gathered, and the action does not wait for its targets or
        // the unit before.
        if (!no_wait) {
            if (previous != 0)
                units.push_back(Interface::UNIT_ID(previous));
            for (const unit_id_t t : targets)
                units.push_back(Interface::UNIT_ID(t));
        }
        if (no_wait) {
            start = facade->gather_actor_commands(1, units);
        } else if (no_hold != 0) {
            start = facade->gather_actor_commands(0, units);
        } else {
            auto gathered = facade->gather_actor_commands(1, units);
            auto wait = std::make_shared<Interface::wait_finish_t>(facade->view, gathered);
            // An action that waits for the one before takes the screen from it: a still cut-in
            // that action showed goes now, though the run keeps the sequences busy.
            Interface::implement_t* view = facade->view;
            wait->then = [view] { Interface::release_presentation_holds(*view, true); };
            start = facade->get_unit_sequences()->push(std::move(wait));
        }
        // An action that follows a movement gets a quarter of a second's pause, which becomes part
        // of the start its group shares.
        if (segment_before == 1 || previous_kind == 1)
            start = start->push(facade->view->wait_time(0.25));
    }
    no_hold = 0;
    // Stored before close_segment adds a lead, so the next action of the group joins at the common
    // start and not behind this actor's lead.
    segment_last = start;
    return close_segment(start, actor, false, false);
}

std::int32_t& leader_step_kind()
{
    // One value for the whole program: it survives from one order list to the next until someone
    // resets it.
    static std::int32_t kind = 0;
    return kind;
}

add_actor_maker_t& add_actor_maker()
{
    static add_actor_maker_t maker;
    return maker;
}

bool has_order_body(const std::type_index& key)
{
    return bodies().performs.count(key) != 0 || bodies().runs.count(key) != 0;
}

std::vector<std::type_index> order_body_types()
{
    std::vector<std::type_index> out;
    for (const auto& [type, body] : bodies().performs)
        out.push_back(type);
    for (const auto& [type, body] : bodies().runs)
        out.push_back(type);
    return out;
}

void install_order_bodies()
{
    order_body_hook() = &run_order;
    install_suborder_bodies();
    // The motion parts' bodies.
    install_part_bodies();
}

void execute_orders(Interface::interface_t& facade, const order_list_t& orders)
{
    // The hook must be in place before the first order executes. Installing again on each call
    // only sets the same function.
    install_order_bodies();
    execute_context_t context(&facade);
    for (const auto& order : orders)
        if (order)
            order->execute(context);
    // Called here so that an exception reaches the caller; left to the destructor, it would only
    // be logged.
    context.finish();
}

} // namespace tovel::battle::act
