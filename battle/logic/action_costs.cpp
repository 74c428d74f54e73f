/*
 * Takes the price of an action from the party's MP, gauge and satiety or from the bag, and notes
 * it on the action. The two charge functions write the new party values first and then append one
 * suborder that carries them for display. Both use the same satiety step, which also picks the
 * hunger voice. A bag item is instead noted by id in the action's list of consumed items.
 */
#include "battle/logic/action_costs.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/logic/effect.h"
#include "battle/logic/random.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/game_state.h"
#include "data/item_container.h"

namespace tovel::battle::logic {

namespace {

int32_t gauge_cost(const info::skillinf_t& r)
{
    return r.cost;
}

// The unit's voice lines for a satiety event: one entry naming the unit and the event.
void add_event_voices(act::show_consumed_t& shown, const unit::unit_t& unit, int32_t event)
{
    // With no event the voice list stays unset.
    if (event == 0)
        return;
    shown.voices = std::make_shared<std::vector<act::voice_entry_t>>();
    shown.voices->push_back({uint32_t(unit.serial), 0, event});
}

} // namespace

// Compares satiety before and after a cost. Reaching zero is tested first, so 5 to 0 gives 34;
// falling to or past 20 or 10 gives 33, as with 25 to 15 or 12 to 8. A fall from 25 to 5 passes
// both marks but still gives a single 33. 15 to 12 passes none and gives 0, as does a party
// already at zero.
int32_t satiety_event(int32_t before, int32_t after)
{
    if (before > 0 && after <= 0)
        return 34;
    if (after > 0 && ((before > 10 && after <= 10) || (before > 20 && after <= 20)))
        return 33;
    return 0;
}

namespace {

// Takes the cost from the party's satiety (a companion's through its own setter, which writes the
// same value) and shows the new value with the unit's hunger voices.
void take_satiety(act::show_consumed_t& shown, const unit::unit_t& unit, int32_t cost,
                  unit::valet_unit_t* companion = nullptr)
{
    const int32_t max = unit::party_satiety_max();
    // The old value must be read before either setter runs, because the event depends on both
    // sides of the change.
    const int32_t before = unit::clamp_to_party_satiety(max);
    const int32_t after = before - cost;
    if (companion)
        unit::set_valet_satiety(*companion, after);
    else
        unit::set_party_satiety(after);
    shown.tp = after;
    shown.tp_second = max;
    add_event_voices(shown, unit, satiety_event(before, after));
}

} // namespace

bool charge_companion_satiety(act::action_t& order, unit::valet_unit_t& companion, const info::skillinf_t& record)
{
    const int32_t cost = action_satiety_cost(record, unit::clamp_to_party_satiety(unit::party_satiety_max()));
    // A free action adds no suborder, and the caller learns from false that nothing was charged.
    if (cost < 1)
        return false;
    auto shown = std::make_unique<act::show_consumed_t>();
    shown->unit = uint32_t(companion.serial);
    // The companion is passed twice: as the unit whose serial the voices name, and as the pointer
    // that selects its own setter.
    take_satiety(*shown, companion, cost, &companion);
    order.suborders.push_back(std::move(shown));
    return true;
}

bool charge_player_costs(act::action_t& order, unit::player_unit_t& player, const info::skillinf_t& record,
                         uint8_t waivers)
{
    // All three costs are worked out before any is taken, so one charge cannot change another.
    const int32_t mp_cost = action_mp_cost(record, unit::party_mp());
    const int32_t satiety_cost = action_satiety_cost(record, unit::party_satiety());
    const int32_t gauge = gauge_cost(record);
    const bool charge_mp = mp_cost >= 1 && !(waivers & system_t::waive_mp_cost);
    const bool charge_satiety = satiety_cost >= 1 && !(waivers & system_t::waive_satiety_cost);
    // No waiver bit covers the gauge; extra skills are exempt from it instead.
    const bool charge_gauge = gauge >= 1 && !record.is_extra_skill();
    if (!charge_mp && !charge_satiety && !charge_gauge)
        return false;
    auto shown = std::make_unique<act::show_consumed_t>();
    shown->unit = uint32_t(player.serial);
    if (charge_mp) {
        const int32_t max = unit::party_mp_max();
        const int32_t after = unit::clamp_to_party_mp(max) - mp_cost;
        unit::set_party_mp(after);
        shown->mp = after;
        shown->mp_max = max;
    }
    if (charge_gauge) {
        const float max = unit::party_gauge_max();
        // The clamp stops the gauge at zero: 20 left against a cost of 50 gives -30, stored as 0.
        const float after = clamp_float(unit::clamp_to_party_gauge(max) - float(gauge), 0.0f, max);
        unit::set_party_gauge(after);
        shown->dp = after;
    }
    // The guard passive is checked after the early return, so a guarded player keeps the satiety
    // while the suborder is still appended and the result is true.
    if (charge_satiety && !player.has_passive(info::passive::satiety_cost_guard))
        take_satiety(*shown, player, satiety_cost);
    order.suborders.push_back(std::move(shown));
    return true;
}

bool consume_bag_item(act::action_t& order, int32_t item_id, int32_t index)
{
    data::item_container_t& bag = data::bag().edit();
    // Created before the search, so the list exists afterwards even when nothing was taken.
    if (!order.consumed_items)
        order.consumed_items = std::make_shared<std::vector<int32_t>>();
    if (bag.size() == 0)
        return false;
    // Tries one slot and reports whether it gave up an item; another id or an entry locked on its
    // owner is refused.
    auto take = [&](size_t i) {
        data::item_t& e = bag.entries[i];
        if (e.id != item_id || e.is_locked_on_owner())
            return false;
        // The id is noted before the removal, since `e` refers into the bag and may not be valid
        // after it.
        order.consumed_items->push_back(e.id);
        bag.remove_one(&e, false);
        return true;
    };
    // Starts at the named slot so that this stack is preferred, then falls back to the whole bag.
    // With index 3 and five entries the order is 3, 4, then 0 to 4. A negative index goes straight
    // to the full search, and one past the end makes this loop run zero times.
    if (index >= 0)
        for (size_t i = size_t(index); i < bag.size(); ++i)
            if (take(i))
                return true;
    for (size_t i = 0; i < bag.size(); ++i)
        if (take(i))
            return true;
    return false;
}

} // namespace tovel::battle::logic
