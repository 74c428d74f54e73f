// The table of order bodies (inside the presentation): each file of battle/act/play adds the
// bodies of its order classes.
#pragma once

#include <typeindex>
#include <unordered_map>

#include "battle/act/play/execute.h"
#include "battle/hud/tokens.h"
#include "battle/hud/waits.h"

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

// The order currently performing inside a context (null outside one).
execute_context_t* performing_context(const toppable_t& order);

} // namespace tovel::battle::act
