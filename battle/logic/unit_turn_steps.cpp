#include "battle/logic/unit_turn_steps.h"

#include <cmath>

#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/player_step.h"
#include "battle/logic/turn_end.h"
#include "battle/logic/turn_gates.h"
#include "battle/logic/turn_passives.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/game_state.h"

namespace tovel::battle::logic {

namespace {

bool battle_decided()
{
    return data::latest_result().ensure_decoded().result != -1;
}

} // namespace

void companion_turn_step(unit::valet_unit_t& unit, act::order_list_t& orders,
                         const std::shared_ptr<unit::unit_t>& viewer, bool with_turn)
{
    step_hp_record_t record = new_step_hp_record();
    ai_t& ai = get_ai(unit);
    const bool stepped = ai.upkeep_stepped;
    if (with_turn) {
        if (battle_decided())
            return;
        ai.upkeep_stepped = true;
        unit::run_decision(unit, nullptr, 0, &orders);
        finish_unit_turn(unit, orders, viewer, false);
    }
    apply_turn_passive_values(unit, orders, viewer, record, 3, false);
    if (stepped && !unit.has_passive(24) && unit.hp() >= 1.0) {
        if (std::isnan(record.hp_base))
            record.hp_base = unit.max_hp();
        if (unit::party_satiety() > 0)
            accumulate_regeneration(unit, record.hp_base);
        const int32_t n = take_whole_hp(ai);
        if (n != 0) {
            if (unit.owner && unit.owner->turn_floor.one_hp_loss && n < -1)
                record.change -= 1;
            else
                record.change += n;
            if (n < 0 && record.change_kind == -1)
                record.change_kind = 4;
        }
    }
    present_death_after_conditions(orders, unit, record, viewer);
}

void enemy_turn_step(unit::enemy_unit_t& unit, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer)
{
    auto announce = std::make_shared<act::on_enemy_t>();
    act::set_subjects(*announce, uint32_t(unit.serial), 0);
    orders.push_back(announce);
    if (battle_decided())
        return;
    ai_t& ai = get_ai(unit);
    ai.upkeep_stepped = true;
    const bool stopped = unit.owner && unit.owner->battle_state.stw.has_value();
    if (!stopped) {
        if (ai.wait_counter > 0)
            --ai.wait_counter;
        unit::run_decision(unit, nullptr, 0, &orders);
    }
    finish_unit_turn(unit, orders, viewer, stopped);
    step_hp_record_t record = new_step_hp_record();
    apply_turn_passive_values(unit, orders, viewer, record, 3, stopped);
    present_defeat_after_conditions(orders, unit, record, viewer);
}

} // namespace tovel::battle::logic
