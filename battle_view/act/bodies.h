// The table of order bodies (inside the presentation): each file of battle_view/act adds the
// bodies of its order classes.
#pragma once

#include <typeindex>
#include <unordered_map>

#include "battle/act/orders.h"
#include "battle_view/act/execute.h"
#include "battle_view/hud/tokens.h"
#include "battle_view/hud/waits.h"

namespace tovel::battle::act {

struct body_table_t {
    std::unordered_map<std::type_index, perform_t> performs;
    std::unordered_map<std::type_index, run_t> runs;

    template <class O> void perform(node_ptr (*body)(O&, Interface::interface_t&, const node_ptr&))
    {
        performs[std::type_index(typeid(O))] = [body](toppable_t& order, Interface::interface_t& facade,
                                                      const node_ptr& pred) {
            return body(static_cast<O&>(order), facade, pred);
        };
    }
    template <class O> void run(void (*body)(O&, execute_context_t&))
    {
        runs[std::type_index(typeid(O))] = [body](order_t& order, execute_context_t& context) {
            body(static_cast<O&>(order), context);
        };
    }
};

void add_view_bodies(body_table_t& table);     // turn, visibility, discard, marker, overlay orders
void add_value_bodies(body_table_t& table);    // unit values
void add_actor_bodies(body_table_t& table);    // actors; logs, voices, effects, items
void add_defeat_bodies(body_table_t& table);   // defeats
void add_movement_bodies(body_table_t& table); // movements
void add_action_bodies(body_table_t& table);   // actions

// Sub-orders of an action: their bodies (battle_view/act/suborder_bodies.cpp).
void install_suborder_bodies();

// Shared by the order and sub-order bodies (battle_view/act/actor_bodies.cpp).
Interface::aura_entry_t aura_of(const aura_entry_t& aura);
std::vector<Interface::aura_entry_t> auras_of(const std::vector<aura_entry_t>& auras);
std::vector<Interface::voice_line_t> lines_of(const std::vector<voice_entry_t>& voices);
// Runs the battle system's actor set-up for the order's unit with the unit standing where and how
// it stood when the order was made (restored afterwards, also when the set-up throws); the node
// the set-up returned, or `node` without a unit.
// The valet panel of a joining companion, from an order or sub-order with its fields.
template <class O> Interface::valet_spec_t valet_spec_of(const O& o, std::uint32_t unit)
{
    Interface::valet_spec_t spec;
    spec.value = o.value;
    spec.flag = o.flag;
    for (int i = 0; i < 4; ++i)
        spec.layout[i] = o.layout[i];
    spec.unit = Interface::UNIT_ID(unit);
    spec.hp = o.hp;
    spec.max_hp = o.max_hp;
    return spec;
}

// The unit's cell rectangle at the order's cell (empty without a unit).
stratum::grid_rect_t ordered_rect(const base_add_unit_actor_t& order);
node_ptr set_up_actor_as_ordered(base_add_unit_actor_t& order, Interface::interface_t& facade, const node_ptr& node);

// The order currently performing inside a context (null outside one).
execute_context_t* performing_context(const toppable_t& order);

} // namespace tovel::battle::act
