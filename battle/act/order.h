// Presentation orders: what the battle rules hand the screen. Every visible consequence of a
// rule (a unit moves, is hit, dies, a log line, a gauge change, a marker blink) is written down
// when the rules decide it, as a small object of plain values: unit ids, amounts, flags, texts.
// The rules collect the orders of one step in an order list; the battle executes the list into
// view commands. Orders never point at the rules' live objects except through the shared or weak
// references their fields name, so an order may outlive the step that made it.
//
// Two families: orders (order_t), queued in order lists, and sub-orders (suborder_t), owned by a
// composite order (the action order and a few others) and run at a moment of its presentation.
// Every class prints itself (order_print.h). Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/order_print.h"
#include "foundation/memory/pre_shared.h"

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::Interface {
class interface_t;
struct timeline_t;
} // namespace tovel::Interface

namespace tovel::battle::act {

// A unit's id as the view knows it (the unit's serial).
using unit_id_t = uint32_t;

struct execute_context_t;
struct timing_t;

// Root of everything the rules hand over.
struct order_t : printable_t {
    ~order_t() override = default;
    // Queues the order's commands on the running list's context.
    virtual void execute(execute_context_t& context);
};

struct base_t : order_t, noncopyable {};

// An order whose commands are chained after the commands still running for its units.
struct toppable_t : base_t {
    // The first unit to wait for (0 = none) and further ones.
    unit_id_t unit = 0;
    std::vector<unit_id_t> more_units;
    // Record the resulting node under each unit and reuse the first unit's recorded node.
    bool pile = false;
    // Hold the shared sequence until the units' running commands are over.
    bool wait = true;
    // 2 = the unit sequence container, anything else the shared one.
    int32_t container_kind = 0;
    execute_context_t* context = nullptr; // set only while perform runs
    bool first_run = true;

    toppable_t() = default;
    explicit toppable_t(unit_id_t u) : unit(u) {}

    void execute(execute_context_t& context) override;
    // False for an order that would show nothing (an empty discard).
    virtual bool is_effective() const { return true; }
    void print(order_printer_t& p) const override;

protected:
    // The toppable part of the line, after the class name.
    void print_base(order_printer_t& p, const char* name) const;
};

// Orders that build their own command sequences (moves, stills, actions).
struct busiable_t : base_t {};

// Tag of orders aimed at one unit; their first own field is that unit's id.
struct has_target_t {};

// What an order that creates a unit's actor carries: the unit, and its cell and direction when
// the order was made (0 without a unit).
struct base_add_unit_actor_t {
    std::shared_ptr<unit::unit_t> unit_ref;
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    int32_t direction = 0;

protected:
    void print_actor_part(order_printer_t& p) const;
};

// Root of the sub-orders.
struct suborder_t : printable_t {
    ~suborder_t() override = default;
    // Queues the sub-order's commands at its moment of the action: the node of that moment on the
    // action's shared track (through the bodies the presentation installs; nothing before).
    void execute(Interface::interface_t& facade, Interface::timeline_t& line, const timing_t& timing);
};

using suborder_list_t = std::vector<std::unique_ptr<suborder_t>>;

// Sub-orders run at one timing point of the action's presentation (its first field).
template <int N>
struct timing_suborder_t;

template <>
struct timing_suborder_t<0> : suborder_t {
    int32_t timing_point = 0;

    explicit timing_suborder_t(int32_t point = 0) : timing_point(point) {}
};

// A sub-order that queues nothing; it carries the companion turn a defeat gave: the race, a word
// 0 and the two counts of the reward. The view reads none of them.
struct show_valet_turn_t : suborder_t {
    int32_t race = 0;
    int32_t word = 0;
    int32_t a = 0;
    int32_t b = 0;

    show_valet_turn_t() = default;
    show_valet_turn_t(int32_t race_id, int32_t first, int32_t second) : race(race_id), a(first), b(second) {}
    void print(order_printer_t& p) const override;
};

// What executing an order does: the presentation installs its bodies here when it executes a list
// (battle_view/act); until then an order queues nothing.
using order_body_t = void (*)(order_t& order, execute_context_t& context);
order_body_t& order_body_hook();
using suborder_body_t = void (*)(suborder_t& suborder, Interface::interface_t& facade, Interface::timeline_t& line,
                                 const timing_t& timing);
suborder_body_t& suborder_body_hook();

using order_ptr = std::shared_ptr<order_t>;
using order_list_t = std::vector<order_ptr>;

// Prints every order of a list, one after another; a null entry prints as "null".
void print_orders(order_printer_t& p, const order_list_t& orders);

} // namespace tovel::battle::act
