#include "battle/unit/decision_slots.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"
#include "data/tuning.h"

namespace tovel::battle::unit {

namespace {


// The grid distance between the two units' areas, less one.
int64_t gap(const unit_t& a, const unit_t& b)
{
    return int64_t(logic::rect_distance(logic::unit_rect(a), logic::unit_rect(b))) - 1;
}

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

int32_t decide_slot(npc_unit_t& unit, bool forced)
{
    if (!unit.ai_active || !unit.owner)
        return 0;
    if (!dynamic_cast<enemy_unit_t*>(&unit) && !dynamic_cast<valet_unit_t*>(&unit))
        return 0;
    system_t& battle = *unit.owner;
    logic::ai_t& ai = logic::get_ai(unit);
    const uint32_t key = uint32_t(unit.serial);
    if (unit.decide_once || battle.decision_count > 1 || (battle.idle_check && battle.idle_check())) {
        unit.decide_once = 0;
        battle.waiting_units.erase(key);
        if (close_opponent(unit, battle)) {
            ai.noticed_turn = battle.decision_count;
            return 1;
        }
    } else {
        battle.waiting_units.insert(key);
    }
    if (forced || int64_t(ai.noticed_turn) + 1 < battle.decision_count)
        return 2;
    return 0;
}

double valet_concealment_value(valet_unit_t& unit)
{
    if (!unit.ai_active || !unit.owner)
        return 0.0;
    if (auto player = unit.owner->get_player(); player && player->has_passive(info::passive::unlimited_range))
        return 0.0;
    double v = 0.0;
    for (const auto& [record, count] : unit.collect_passives(info::passive::own_mind)) {
        (void)count;
        v = std::max(v, double(record->value));
    }
    return v;
}

void conceal_npc(npc_unit_t& unit, act::order_list_t& orders)
{
    logic::get_ai(unit).hidden = true;
    const auto raise = [](uint8_t (&pair)[2]) {
        if (pair[1] == 0)
            pair[0] = pair[1] = 1;
    };
    for (const act::order_ptr& order : orders)
        if (auto* action = dynamic_cast<act::action_t*>(order.get())) {
            raise(action->visibility);
            for (auto& [serial, subject] : action->subjects)
                if (subject)
                    raise(subject->visibility);
        }
    const double v = unit.decision_weight();
    if (!unit.ai_state)
        unit.ai_state = std::make_shared<int32_t>(0);
    else if (v == unit.decision_weight_value)
        return;
    unit.decision_weight_value = v;
    auto hide = std::make_shared<act::hide_t>();
    hide->unit = uint32_t(unit.serial);
    hide->target = uint32_t(unit.serial);
    hide->owner = unit.ai_state;
    hide->fade_time = v;
    orders.push_back(std::move(hide));
}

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
        auto wait = std::make_shared<act::waited_discard_t>();
        wait->unit = uint32_t(unit.serial);
        wait->entries.push_back(unit.ai_state);
        wait->delay = 0.1;
        orders.push_back(std::move(wait));
    } else if (owned) {
        auto discard = std::make_shared<act::discard_t>();
        discard->unit = uint32_t(unit.serial);
        discard->entries.push_back(unit.ai_state);
        owned->push_back(std::move(discard));
    }
    unit.ai_state.reset();
}

} // namespace tovel::battle::unit
