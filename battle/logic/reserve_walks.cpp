/*
 * Takes chosen reserve records out of the battle record and carries out what each one stands for.
 * Every walk hands fire_where a filter and a firing function; the two firing functions differ in
 * whether the changes go into a running action or into a list of separate orders. The filters also
 * select empty slots, which are erased without firing. Selected records have left the battle
 * record before the first firing, so each fires at most once.
 */
#include "battle/logic/reserve_walks.h"

#include <functional>

#include "battle/act/action.h"
#include "battle/act/order_makers.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "battle/logic/reserve_ops.h"
#include "data/battle_record.h"

namespace tovel::battle::logic {

namespace {

using record_ptr = std::unique_ptr<data::reserve_t<0>>;
using fire_t = std::function<void(const data::reserve_t<0>& record)>;

// Fires and erases the records the filter selects, in map order. The records to fire are taken
// out of the map first, so a firing that files new records does not disturb the walk.
void fire_where(const std::function<bool(const data::reserve_t<0>*)>& select, const fire_t& fire)
{
    data::battle_record_t* record = data::battle_record_if_exists();
    if (!record)
        return;
    std::vector<record_ptr> taken;
    for (auto it = record->reserves.begin(); it != record->reserves.end();) {
        // The filter is called exactly once per record, which the countdown relies on because its
        // filter changes the record.
        if (!select(it->second.get())) {
            ++it;
            continue;
        }
        taken.push_back(std::move(it->second));
        it = record->reserves.erase(it);
    }
    for (const record_ptr& r : taken)
        if (r)
            fire(*r);
}

// The order holds its system as const, but firing moves units and takes objects off the floor, so
// the const is cast away here.
system_t* battle_of(act::action_t& order)
{
    return const_cast<system_t*>(order.system);
}

// Inside an action: a kind-2 record's floor objects leave with one erase of their actors; a
// kind-3 record's unit comes back next to where the acting unit stood.
void fire_into_order(act::action_t& order, const data::reserve_t<0>& record)
{
    system_t* battle = battle_of(order);
    if (!battle)
        return;
    if (auto* two = dynamic_cast<const data::reserve_t<2>*>(&record)) {
        removed_objects_t removed = remove_lower_objects_by_id(*battle, two->extra);
        if (!removed.serials.empty())
            act::push_erase_actor_ids(order, removed.serials);
    } else if (dynamic_cast<const data::reserve_t<3>*>(&record)) {
        restore_reserved_unit(record, order, *battle);
    }
}

// The empty viewer makes the delete and move orders carry unit serial 0.
void fire_into_orders(system_t& battle, act::order_list_t& orders, const data::reserve_t<0>& record)
{
    if (dynamic_cast<const data::reserve_t<2>*>(&record))
        remove_reserve_floor_objects(record, orders, battle, {});
    else if (dynamic_cast<const data::reserve_t<3>*>(&record))
        restore_reserved_unit(record, orders, battle, nullptr, {});
}

} // namespace

int32_t reserve_owner(const data::reserve_t<0>& record)
{
    return record.values[0];
}

void fire_reserves_of_serials(const std::set<int32_t>& serials, act::action_t& order)
{
    // With an empty set nothing is walked, so empty slots stay as well.
    if (serials.empty())
        return;
    fire_where([&](const data::reserve_t<0>* r) { return !r || serials.count(reserve_owner(*r)) != 0; },
               [&](const data::reserve_t<0>& r) { fire_into_order(order, r); });
}

void fire_all_reserves(act::action_t& order)
{
    fire_where([](const data::reserve_t<0>*) { return true; },
               [&](const data::reserve_t<0>& r) { fire_into_order(order, r); });
}

void fire_all_reserves_to_orders(system_t& battle, act::order_list_t& orders)
{
    fire_where([](const data::reserve_t<0>*) { return true; },
               [&](const data::reserve_t<0>& r) { fire_into_orders(battle, orders, r); });
}

void fire_reserves_of_unit(const unit::unit_t& unit, act::order_list_t& orders, system_t& battle)
{
    fire_where([&](const data::reserve_t<0>* r) { return !r || reserve_owner(*r) == unit.serial; },
               [&](const data::reserve_t<0>& r) { fire_into_orders(battle, orders, r); });
}

// The subtraction happens in the filter, so all counts are lowered before any record fires, and
// records filed by a firing are not counted in this walk. A record filed for 2 turns starts at 5
// and goes 3, 1, -1, firing on the third walk; losing 1 each time, it reaches 0 and fires on the
// fifth. An owner missing from the battle counts at the normal rate of 2.
void count_down_reserved_entries(system_t& battle, act::order_list_t& orders)
{
    fire_where(
        [&](const data::reserve_t<0>* r) {
            if (!r)
                return true;
            auto* record = const_cast<data::reserve_t<0>*>(r);
            auto it = battle.units.find(uint32_t(reserve_owner(*r)));
            const bool slow = it != battle.units.end() && it->second && it->second->check_kind28() != 0;
            record->values[2] -= slow ? 1 : 2;
            return record->values[2] <= 0;
        },
        [&](const data::reserve_t<0>& r) { fire_into_orders(battle, orders, r); });
}

} // namespace tovel::battle::logic
