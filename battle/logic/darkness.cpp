/*
 * Works out from the units in battle whether either side still keeps the floor dark, and queues
 * the overlay's new level when something changed. Both push functions run check_darkness, which
 * edits the stored record itself, so a second call with the same units finds no change and queues
 * nothing.
 */
#include "battle/logic/darkness.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

darkness_check_t check_darkness(system_t& battle)
{
    auto& record = battle.battle_state.dkfh;
    if (!record)
        return {};
    bool friendly = false, hostile = false;
    for (const auto& [serial, u] : battle.units) {
        if (!u || !u->has_passive(info::passive::darkness))
            continue;
        friendly = friendly || u->friendly_side() != 0;
        hostile = hostile || u->hostile_side() != 0;
        if (friendly && hostile)
            break;
    }
    darkness_check_t result;
    if (!friendly && record->first > 0.0f) {
        record->first = 0.0f;
        result.changed = true;
    }
    if (!hostile && record->second > 0.0f) {
        record->second = 0.0f;
        result.changed = true;
    }
    // Ending the record counts as a change even when both levels were already 0, so the overlay
    // still gets its order to clear.
    if (!friendly && !hostile) {
        record.reset();
        return {true, 0.0f};
    }
    // With levels 0.4 and 0.7, losing the last friendly darkener leaves 0 and 0.7: the change is
    // reported and 0.7 is shown.
    result.level = std::max(record->first, record->second);
    return result;
}

void push_show_dark_order(system_t& battle, act::order_list_t& orders, const unit::unit_t* viewer, bool option)
{
    const darkness_check_t check = check_darkness(battle);
    if (!check.changed)
        return;
    auto order = std::make_shared<act::show_dark_t>();
    order->unit = viewer ? uint32_t(viewer->serial) : 0;
    order->wait = option;
    order->level = check.level;
    order->key = 1;
    orders.push_back(order);
}

void push_show_dark_so(system_t& battle, act::action_t& order, const unit::unit_t*, bool)
{
    const darkness_check_t check = check_darkness(battle);
    if (!check.changed)
        return;
    auto so = std::make_unique<act::show_dark_so>();
    so->level = check.level;
    so->key = 1;
    order.suborders.push_back(std::move(so));
}

} // namespace tovel::battle::logic
