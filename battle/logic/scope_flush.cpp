/*
 * Turns a pending sighting record into separate orders at the end of an order list and empties the
 * record. The three flush functions differ only in the flush_form_t they hand to the shared flush,
 * which does the work. It reads the marker memory to decide what to send and writes back through
 * its references. The remaining functions build single scope and discard orders with the same
 * make_order helper.
 */
#include "battle/logic/scope_flush.h"

#include "battle/act/orders.h"
#include "battle/logic/sighting.h"

namespace tovel::battle::logic {

namespace {

// The toppable part: the unit (0 with subjects) and the two sequencing flags.
template <typename T>
std::shared_ptr<T> make_order(uint32_t unit, const std::vector<uint32_t>& subjects, bool pile, bool wait)
{
    // T must have the fields unit, more_units, pile and wait; the caller fills in the rest before
    // the order is pushed.
    auto o = std::make_shared<T>();
    o->unit = unit;
    o->more_units = subjects;
    o->pile = pile;
    o->wait = wait;
    return o;
}

// The defaults suit the two ordinary flushes; the one for NPCs turns the first two flags off and
// discard_by_mode on.
struct flush_form_t {
    uint32_t unit = 0;
    const std::vector<uint32_t>* subjects = nullptr;
    bool blind_order = true;
    bool force_allowed = true;
    // The discard order's sequencing follows the mode (piled with it, waited without) rather
    // than always piling.
    bool discard_by_mode = false;
};

void flush(scoped_t& pending, act::order_list_t& out, const flush_form_t& form, bool mode, int32_t blind_state,
           bool force_marker, marker_memory_t memory)
{
    // Static, so the reference below has an empty list to bind to when the form names no subjects.
    static const std::vector<uint32_t> none;
    const std::vector<uint32_t>& subjects = form.subjects ? *form.subjects : none;
    if (!pending.hidden.empty()) {
        auto o = make_order<act::hides_t>(form.unit, subjects, mode, !mode);
        // The order refers to the handle weakly and does not keep it alive. An object that is
        // sighted again can therefore give its handle up without this order holding on to it.
        for (const scoped_t::hidden_t& h : pending.hidden)
            o->entries.emplace_back(uint32_t(h.id), h.value, std::weak_ptr<void>(h.handle.lock()));
        o->fade = mode;
        pending.hidden.clear();
        out.push_back(o);
    }
    if (!pending.shown.empty()) {
        const bool pile = !form.discard_by_mode || mode;
        auto o = make_order<act::discard_t>(form.unit, subjects, pile, !pile);
        // Ownership moves into the order, so the handles live at least as long as the order keeps
        // its entries.
        for (std::shared_ptr<int32_t>& h : pending.shown)
            o->entries.push_back(std::move(h));
        pending.shown.clear();
        out.push_back(o);
    }
    if (!form.blind_order) {
        // Forgetting the blindness makes the next ordinary flush with a state other than 0 send
        // its order again.
        memory.blind = 0;
    } else if (memory.blind != blind_state) {
        // A change to 0 is remembered but sends nothing. State 1 sends an order with blind set,
        // state 2 one with it cleared.
        memory.blind = blind_state;
        if (blind_state != 0) {
            auto o = make_order<act::marker_blind_t>(form.unit, subjects, mode, !mode);
            o->blind = blind_state == 1;
            out.push_back(o);
        }
    }
    if (pending.markers.empty())
        memory.ids.clear();
    else if ((form.force_allowed && force_marker) || pending.markers != memory.ids)
        pending.markers_changed = 1;
    // A flag already raised by the collector sends the order even when no markers are left; its
    // list is then empty.
    if (pending.markers_changed) {
        pending.markers_changed = 0;
        auto o = make_order<act::marker_t>(form.unit, subjects, mode, !mode);
        for (int32_t id : pending.markers)
            o->detected.push_back(uint32_t(id));
        out.push_back(o);
    }
    pending.markers.clear();
}

} // namespace

void flush_scoped_orders(scoped_t& pending, act::order_list_t& out, const std::vector<uint32_t>& subjects, bool mode,
                         int32_t blind_state, bool force_marker, marker_memory_t memory)
{
    flush(pending, out, {0, &subjects, true, true}, mode, blind_state, force_marker, memory);
}

void flush_scoped_orders_for_unit(act::order_list_t& out, scoped_t& pending, uint32_t unit, bool mode,
                                  int32_t blind_state, bool force_marker, marker_memory_t memory)
{
    flush(pending, out, {unit, nullptr, true, true}, mode, blind_state, force_marker, memory);
}

void flush_scoped_orders_npc(act::order_list_t& out, scoped_t& pending, uint32_t unit, bool mode,
                             marker_memory_t memory)
{
    flush(pending, out, {unit, nullptr, false, false, true}, mode, 0, false, memory);
}

std::shared_ptr<act::scope_t> make_scope_order(uint32_t unit, int32_t radius, const std::shared_ptr<int32_t>& token,
                                               bool flag)
{
    // The order never piles: it either waits or, with the flag, runs at once.
    auto o = make_order<act::scope_t>(unit, {}, false, !flag);
    o->scope_kind = radius;
    o->owner = token;
    o->at_once = flag;
    return o;
}

void push_scope_order(act::order_list_t& out, uint32_t unit, int32_t radius, const std::shared_ptr<int32_t>& token,
                      bool flag)
{
    out.push_back(make_scope_order(unit, radius, token, flag));
}

std::shared_ptr<act::waited_discard_t> make_waited_discard(uint32_t unit, std::shared_ptr<void> entry, double wait)
{
    // The order takes over the entry, so the caller's reference is not what keeps it alive during
    // the delay.
    auto o = make_order<act::waited_discard_t>(unit, {}, false, true);
    o->entries.push_back(std::move(entry));
    o->delay = wait;
    return o;
}

} // namespace tovel::battle::logic
