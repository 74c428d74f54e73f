/*
 * Decides when an NPC may make its decision, collects those that have to wait, and turns
 * concealment into orders or suborders. A waiting unit is remembered by serial in the battle's
 * `waiting_units`, until a later slot check removes it or the queued run empties the set and
 * gathers the resulting orders. Concealment rests on the unit's `ai_state` handle: concealing
 * creates it, revealing hands it on or drops it, and without it a reveal does nothing. Both the
 * hiding and the showing come in two forms, one for an order list and one for a single action.
 */
#include "battle/unit/decision_slots.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/scope_flush.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/npc.h"
#include "battle/unit/valet.h"
#include "data/tuning.h"

namespace tovel::battle::unit {

namespace {


// The grid distance between the two units' areas, less one.
int64_t gap(const unit_t& a, const unit_t& b)
{
    // A rectangle distance of 4 gives 3, the farthest a valet still accepts.
    return int64_t(logic::rect_distance(logic::unit_rect(a), logic::unit_rect(b))) - 1;
}

// An enemy looks for the living player within 5, and the tuned distance can only narrow that: a
// setting of 8 still means 5. A valet tries its current target first, then takes the first fitting
// unit in the order of `units`, not the nearest, and stores it as its new target. The call
// therefore can change the valet.
bool close_opponent(npc_unit_t& unit, system_t& battle)
{
    if (dynamic_cast<enemy_unit_t*>(&unit)) {
        auto player = battle.get_player();
        const int64_t d = player ? gap(unit, *player) : 0;
        return player && logic::unit_alive(*player) && d <= 5 && d <= tuning::notice_distance();
    }
    auto* valet = dynamic_cast<valet_unit_t*>(&unit);
    if (!valet)
        return false;
    if (auto watched = valet->target.lock(); watched && logic::unit_alive(*watched) && gap(unit, *watched) <= 3)
        return true;
    for (const auto& [serial, other] : battle.units) {
        if (!other || other->friendly_side() != 0 || logic::unit_record_marked(*other) || !logic::unit_alive(*other) ||
            gap(unit, *other) > 3)
            continue;
        valet->target = other;
        return true;
    }
    return false;
}

} // namespace

// Returns 1 when an opponent was just noticed, 2 when the unit is forced or its last notice is old
// enough, and 0 otherwise. A close opponent wins over `forced`.
int32_t decide_slot(npc_unit_t& unit, bool forced)
{
    if (!unit.ai_active || !unit.owner)
        return 0;
    if (!dynamic_cast<enemy_unit_t*>(&unit) && !dynamic_cast<valet_unit_t*>(&unit))
        return 0;
    system_t& battle = *unit.owner;
    logic::ai_t& ai = logic::get_ai(unit);
    if (unit.decide_once || battle.decision_count > 1 || (battle.idle_check && battle.idle_check())) {
        // The request is used up here even if no opponent turns out to be close.
        unit.decide_once = 0;
        queue_decision(battle, unit, false);
        if (close_opponent(unit, battle)) {
            ai.noticed_turn = battle.decision_count;
            return 1;
        }
    } else {
        queue_decision(battle, unit, true);
    }
    // With a notice at count 4, count 5 still gives 0 and count 6 gives 2. The sum is widened so
    // that it cannot overflow.
    if (forced || int64_t(ai.noticed_turn) + 1 < battle.decision_count)
        return 2;
    return 0;
}

void queue_decision(system_t& battle, const npc_unit_t& unit, bool add)
{
    const uint32_t key = uint32_t(unit.serial);
    if (add)
        battle.waiting_units.insert(key);
    else
        battle.waiting_units.erase(key);
}

act::order_list_t run_queued_decisions(system_t& battle)
{
    // Units are resolved to strong pointers and the set is cleared before any decision runs. A
    // decision may thus queue units again without disturbing the walk, and an NPC stays alive even
    // if an earlier decision removes it from the battle. Serials no longer in `units` are dropped.
    std::vector<std::shared_ptr<npc_unit_t>> waiting;
    for (uint32_t serial : battle.waiting_units) {
        const auto it = battle.units.find(serial);
        if (it == battle.units.end())
            continue;
        if (auto npc = std::dynamic_pointer_cast<npc_unit_t>(it->second))
            waiting.push_back(std::move(npc));
    }
    battle.waiting_units.clear();
    act::order_list_t orders;
    for (const std::shared_ptr<npc_unit_t>& npc : waiting)
        run_decision(*npc, nullptr, 0, &orders);
    return orders;
}

double valet_concealment_value(valet_unit_t& unit)
{
    if (!unit.ai_active || !unit.owner)
        return 0.0;
    if (auto player = unit.owner->get_player(); player && player->has_passive(info::passive::unlimited_range))
        return 0.0;
    // Starting at 0 makes that the result when no passive supplies a value.
    float v = 0.0f;
    unit.any_passive(info::passive::own_mind, logic::max_value_float_visitor(v));
    return double(v);
}

namespace {

void raise_visibility(uint8_t (&pair)[2])
{
    // The second byte decides: {0, 0} becomes {1, 1}, while {0, 2} stays unchanged.
    if (pair[1] == 0)
        pair[0] = pair[1] = 1;
}

// What both forms of concealment share: the controller concealed, the action and its units
// shown, the handle made. True when the concealment value changed and is to be shown.
bool conceal_and_note(npc_unit_t& unit, act::action_t* const* actions, size_t count, double& v)
{
    logic::get_ai(unit).hidden = true;
    for (size_t i = 0; i < count; ++i) {
        raise_visibility(actions[i]->visibility);
        for (auto& [serial, subject] : actions[i]->subjects)
            if (subject)
                raise_visibility(subject->visibility);
    }
    // The first concealment creates the handle and counts as a change whatever the value. Later
    // calls report a change only when the weight differs from the stored one, which avoids
    // repeated hide orders.
    v = unit.decision_weight();
    if (!unit.ai_state)
        unit.ai_state = std::make_shared<int32_t>(0);
    else if (v == unit.decision_weight_value)
        return false;
    unit.decision_weight_value = v;
    return true;
}

} // namespace

void conceal_npc(npc_unit_t& unit, act::order_list_t& orders)
{
    // The raw pointers are borrowed from `orders` and used before the hide order is appended.
    std::vector<act::action_t*> actions;
    for (const act::order_ptr& order : orders)
        if (auto* action = dynamic_cast<act::action_t*>(order.get()))
            actions.push_back(action);
    double v = 0.0;
    if (!conceal_and_note(unit, actions.data(), actions.size(), v))
        return;
    auto hide = std::make_shared<act::hide_t>();
    hide->unit = uint32_t(unit.serial);
    hide->target = uint32_t(unit.serial);
    hide->owner = unit.ai_state;
    hide->fade_time = v;
    orders.push_back(std::move(hide));
}

void conceal_npc_so(npc_unit_t& unit, act::action_t& action)
{
    act::action_t* const actions[] = {&action};
    double v = 0.0;
    if (!conceal_and_note(unit, actions, 1, v))
        return;
    auto so = std::make_unique<act::hides_so<7>>();
    // The weak pointer keeps this suborder from prolonging the handle's life.
    so->entries.emplace_back(uint32_t(unit.serial), v, std::weak_ptr<void>(unit.ai_state));
    action.suborders.push_back(std::move(so));
}

void reveal_npc_so(npc_unit_t& unit, act::action_t& action, bool show)
{
    if (!unit.ai_state)
        return;
    if (show) {
        // The actor comes back as the action plays; the handle is held until then.
        std::vector<act::shows_entry_t> pairs{{uint32_t(unit.serial), std::weak_ptr<void>(unit.ai_state)}};
        act::make_show_hide_so(action, pairs, false, false, 1);
        // The show entry refers to the handle weakly, so this suborder holds it past the reset
        // below.
        auto keep = std::make_unique<act::discard_object_t<3>>();
        keep->object = unit.ai_state;
        action.suborders.push_back(std::move(keep));
    }
    unit.ai_state.reset();
}

// `owned` matters only when `show` is false: the handle then goes into a discard order there. With
// neither, it is just released.
void reveal_npc(npc_unit_t& unit, act::order_list_t& orders, bool show, act::order_list_t* owned)
{
    if (!unit.ai_state)
        return;
    if (show) {
        auto order = std::make_shared<act::show_t>();
        order->unit = uint32_t(unit.serial);
        order->target = uint32_t(unit.serial);
        order->owner = unit.ai_state;
        order->fade_value = 1;
        orders.push_back(std::move(order));
        // Added after the show order and given the handle, since the unit gives up its own
        // reference below.
        orders.push_back(logic::make_waited_discard(uint32_t(unit.serial), unit.ai_state, 0.1));
    } else if (owned) {
        auto discard = std::make_shared<act::discard_t>();
        discard->unit = uint32_t(unit.serial);
        discard->entries.push_back(unit.ai_state);
        owned->push_back(std::move(discard));
    }
    // With the handle gone, a second reveal does nothing and the next concealment starts afresh.
    unit.ai_state.reset();
}

} // namespace tovel::battle::unit
