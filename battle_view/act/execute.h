// Executing an order list: every order queues its view commands at once, and the commands play
// over the following frames in the view's two sequences. The execution context is the record the
// orders of one list share: the node after which each unit's next commands chain, the lead nodes,
// the segment of movements and actions, the camera's return view and the pending token.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <typeindex>
#include <utility>
#include <vector>

#include "battle/act/order.h"
#include "battle_view/actor/creators.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/interface.h"

namespace tovel::battle::act {

using node_ptr = std::shared_ptr<driver::node_t>;

struct execute_context_t : noncopyable {
    explicit execute_context_t(Interface::interface_t* facade_);
    // The end of the list: the camera's return view and the pending token's release, queued
    // after everything the unit sequences run. Never throws.
    ~execute_context_t();

    Interface::interface_t* facade;
    std::map<unit_id_t, node_ptr> nodes;
    node_ptr lead_node;
    node_ptr second_lead_node;
    bool pending_used = false;
    unit_id_t segment_unit = 0;
    std::int32_t segment_kind = 0;
    std::int32_t segment_group = 0;
    std::weak_ptr<driver::node_t> segment_last;
    std::int32_t no_hold = 0;
    std::set<unit_id_t> moved_units;
    std::int32_t last_kind = 0;
    stratum::grid_rect_t camera_rect;
    unit_id_t camera_unit = 0;
    bool camera_touched = false;
    std::shared_ptr<int> pending;

    void finish();
    void restore_camera(const node_ptr& node);
    bool flush_pending(const node_ptr& node);
    // Flushes the pending token on `node`, then queues there the unit's actor command that asks
    // the producer for a node; that node starts once the pending token is flushed in turn (a null
    // producer queues nothing more).
    void defer_release(const node_ptr& node, unit_id_t unit, Interface::actor_node_producer_t producer);
    // {previous unit, already moved}.
    std::pair<unit_id_t, bool> begin_segment(std::int32_t kind, unit_id_t unit, std::int32_t group);
    node_ptr close_segment(node_ptr node, unit_id_t unit, bool skip_lead, bool second_lead);
    // The node after which a unit's movement starts.
    node_ptr begin_move(unit_id_t unit);
    // The node after which an action starts: two actions of one group share a segment.
    node_ptr begin_action(unit_id_t actor, const std::vector<unit_id_t>& targets, std::int32_t group, bool no_wait);

private:
    bool finished_ = false;
};

// Executes the list on the facade; null orders are skipped.
void execute_orders(Interface::interface_t& facade, const order_list_t& orders);

// The toppable body of an order class: its own commands after the predecessor; the result is the
// node after which later commands of its units chain (or null).
using perform_t = std::function<node_ptr(toppable_t& order, Interface::interface_t& facade, const node_ptr& pred)>;
// The body of a busiable or turn-end order class.
using run_t = std::function<void(order_t& order, execute_context_t& context)>;

// Whether an order class has a body.
bool has_order_body(const std::type_index& type);
// Every order class with a body.
std::vector<std::type_index> order_body_types();
// Whether a sub-order class has a body.
bool has_suborder_body(const std::type_index& type);
// Puts the presentation's bodies into the order hook (execute_orders does it on its own).
void install_order_bodies();

// The kind of the leader's last step: +1 diagonal, -1 straight, 0 none since the last reset.
std::int32_t& leader_step_kind();

// What the battle system does to present a unit's new actor: the default pushes nothing and hands
// the node back.
using add_actor_maker_t = std::function<node_ptr(Interface::interface_t& facade, const node_ptr& node,
                                                 unit::unit_t& unit)>;
add_actor_maker_t& add_actor_maker();

} // namespace tovel::battle::act
