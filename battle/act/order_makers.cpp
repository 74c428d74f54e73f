/*
 * Fills new order objects from plain values, then either hands them to the caller or adds them to
 * an action's suborders list. Orders get their subjects first, through set_subjects or unit_alone,
 * and a maker that needs a different wait value overrides it afterwards. Sub-orders go to the end
 * of the list except through prepend_suborder. Vectors taken by non-const reference give up their
 * contents and come back empty.
 */
#include "battle/act/order_makers.h"

#include <utility>

namespace tovel::battle::act {

// Units 7 and 9 give unit 0, more_units [7, 9] and wait false; units 7 and 0 give unit 7, no
// more_units and wait true. Zero as the second id means there is none.
void set_subjects(toppable_t& order, unit_id_t unit, unit_id_t second)
{
    order.pile = false;
    if (second) {
        order.unit = 0;
        order.more_units = {unit, second};
        order.wait = false;
    } else {
        order.unit = unit;
        // An order set up earlier for a pair would otherwise keep its old subjects beside the new
        // unit.
        order.more_units.clear();
        order.wait = true;
    }
}

namespace {

// Leaves more_units untouched, so it suits only freshly made orders; set_subjects also resets an
// order used before.
template <typename T>
void unit_alone(T& order, unit_id_t unit)
{
    order.unit = unit;
    order.pile = false;
    order.wait = true;
}

} // namespace

std::shared_ptr<change_valet_turn_t> make_change_valet_turn_order(unit_id_t unit, unit_id_t second, int32_t a,
                                                                  int32_t b, int32_t c)
{
    auto order = std::make_shared<change_valet_turn_t>();
    set_subjects(*order, unit, second);
    order->a = a;
    order->b = b;
    order->c = c;
    return order;
}

std::shared_ptr<singly_od> make_singly_od_order(unit_id_t unit, unit_id_t second, const grid_rect_t& r, int32_t mode,
                                                int32_t id)
{
    auto order = std::make_shared<singly_od>();
    set_subjects(*order, unit, second);
    // Must follow set_subjects, which sets wait to true when there is no second unit.
    order->wait = false;
    order->effect = mode;
    // The same id and rectangle serve as both source and target. The cast wraps negative ids, so
    // -1 is stored as 4294967295.
    order->source_unit = uint32_t(id);
    order->first_rect = r;
    order->target = uint32_t(id);
    order->second_rect = r;
    // A lone unit gets a delay of 1.0, a pair gets 0.0.
    order->delay = second ? 0.0 : 1.0;
    return order;
}

std::unique_ptr<singly_od> make_unit_singly_od(unit_id_t unit, int32_t mode, int32_t id, const grid_rect_t& r, double v)
{
    auto order = std::make_unique<singly_od>();
    unit_alone(*order, unit);
    order->effect = mode;
    order->source_unit = uint32_t(id);
    order->first_rect = r;
    order->target = uint32_t(id);
    order->second_rect = r;
    order->delay = v;
    return order;
}

std::unique_ptr<del_unit_actor_t> make_del_unit_actor_order(unit_id_t target)
{
    auto order = std::make_unique<del_unit_actor_t>();
    // The order has no subject unit; the actor to remove is named by target alone.
    unit_alone(*order, 0);
    order->target = target;
    return order;
}

std::unique_ptr<discard_t> make_discard_order(unit_id_t unit, std::shared_ptr<void> entry)
{
    auto order = std::make_unique<discard_t>();
    unit_alone(*order, unit);
    // One entry is enough for is_effective() to return true, since it tests only whether the list
    // is empty.
    order->entries.push_back(std::move(entry));
    return order;
}

std::unique_ptr<actor_condition_t> make_actor_condition_order(unit_id_t unit, int32_t v, std::vector<int32_t>& conditions,
                                                              std::vector<aura_entry_t>& auras)
{
    auto order = std::make_unique<actor_condition_t>();
    unit_alone(*order, unit);
    order->target = uint32_t(v);
    order->conditions = std::move(conditions);
    order->auras = std::move(auras);
    // A moved-from vector has no guaranteed contents; clearing both lets the caller refill them
    // from a known empty state.
    conditions.clear();
    auras.clear();
    return order;
}

// Sets only the ids; the other fields keep their defaults unless the caller changes them through
// the returned reference.
erase_actors_t& push_erase_actor_ids(action_t& action, std::vector<uint32_t>& ids)
{
    auto so = std::make_unique<erase_actors_t>();
    so->units = std::move(ids);
    ids.clear();
    // Taken before the move empties so. Later growth of the list moves pointers, not the object,
    // so the reference holds until the sub-order is destroyed.
    erase_actors_t& ref = *so;
    action.suborders.push_back(std::move(so));
    return ref;
}

void push_suborder(action_t& action, std::unique_ptr<suborder_t> so)
{
    if (so)
        action.suborders.push_back(std::move(so));
}

void push_show_hp_so(action_t& action, uint32_t flags_word, unit_id_t unit, double hp, double hp_max, bool low,
                     bool at_origin)
{
    auto so = std::make_unique<show_hp_t>();
    so->flags_word = flags_word;
    so->unit = unit;
    so->hp = hp;
    so->hp_max = hp_max;
    so->footer_flag = low ? 1 : 0;
    so->at_origin = at_origin;
    action.suborders.push_back(std::move(so));
}

// Repeated calls reverse their order: prepending A and then B puts B before A.
void prepend_suborder(action_t& action, std::unique_ptr<suborder_t> so)
{
    if (so)
        action.suborders.insert(action.suborders.begin(), std::move(so));
}

void make_show_hide_so(action_t& action, std::vector<shows_entry_t>& pairs, bool flag_a, bool flag_b, int32_t mode)
{
    auto so = std::make_unique<shows_so<3>>();
    so->entries = std::move(pairs);
    pairs.clear();
    so->flag_a = flag_a;
    so->flag_b = flag_b;
    so->mode = mode;
    push_suborder(action, std::move(so));
}

void push_erase_actors(action_t& action, unit_id_t unit, const std::shared_ptr<void>& keep, bool at_reaction,
                       int32_t smoke)
{
    auto so = std::make_unique<erase_actors_t>();
    so->units.push_back(unit);
    so->keep = keep;
    so->at_reaction = at_reaction;
    so->smoke = smoke;
    push_suborder(action, std::move(so));
}

void push_shake(action_t& action, double amplitude, double duration, bool at_reaction, double lead)
{
    auto so = std::make_unique<shake_so>();
    so->amplitude = amplitude;
    so->duration = duration;
    so->at_reaction = at_reaction;
    so->lead = lead;
    push_suborder(action, std::move(so));
}

void push_touch_ladar(action_t& action, std::vector<int32_t>& cells)
{
    auto so = std::make_unique<touch_ladar_so>();
    so->cells = std::move(cells);
    // Makes the caller's list empty for certain, whatever the move left in it.
    cells.clear();
    push_suborder(action, std::move(so));
}

} // namespace tovel::battle::act
