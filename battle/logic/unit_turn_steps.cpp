#include "battle/logic/unit_turn_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/candidate_filters.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/defeat.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/player_step.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/standing_effects.h"
#include "battle/logic/turn_end.h"
#include "battle/logic/turn_gates.h"
#include "battle/logic/turn_passives.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/battle_message.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "engine/node/block_pool.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t disguise_condition = 0x24000019;
constexpr int32_t growth_pending = 0x2400002d;
constexpr int32_t growth_marker = 0x24000037;
constexpr int32_t growth_blocked = 0x24000038;
constexpr uint32_t text_grown = 22;

bool battle_decided()
{
    return data::latest_result().ensure_decoded().result != -1;
}

// The other living units of the enemy's battle, in serial order.
std::vector<std::shared_ptr<unit::unit_t>> other_units(const unit::unit_t& enemy)
{
    std::vector<std::shared_ptr<unit::unit_t>> out;
    if (!enemy.owner)
        return out;
    for (const auto& [serial, u] : enemy.owner->units)
        if (u && u.get() != &enemy && u->hp() >= 1.0)
            out.push_back(u);
    return out;
}

// A disguised enemy stays hidden unless somebody stands next to it.
bool stay_disguised(unit::enemy_unit_t& enemy, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer)
{
    const auto player = enemy.owner ? enemy.owner->get_player() : nullptr;
    if (player && rect_adjacent(player->rect(), enemy.rect()) && drop_disguise(orders, enemy, viewer))
        return false;
    for (const std::shared_ptr<unit::unit_t>& u : other_units(enemy))
        if (drop_disguise_when_adjacent(orders, enemy, *u, viewer))
            return false;
    return true;
}

// Neither the player nor a companion sees the enemy (other enemies do not give it away), and
// nothing lies or leads where it stands: it may hide.
bool may_disguise(unit::enemy_unit_t& enemy)
{
    const floor_cells_t& floor = rules_floor(enemy.owner);
    const int32_t room = room_index_at(floor, {enemy.x, enemy.z});
    if (room < 0)
        return false;
    const unit::range_limit_t limit = enemy.range_limit();
    const room_range_t range{limit.value, limit.unlimited};
    if (enemy.owner) {
        system_t& battle = *enemy.owner;
        const auto player = battle.get_player();
        if (player && unit_alive(*player) && in_range_or_same_room(enemy, *player, room, range))
            return false;
        if (any_unit_in_range(battle.ordered_units, battle.walk_depth, enemy, room, range,
                              [&](const unit::unit_t& u) { return &u != &enemy && unit_alive(u); }))
            return false;
    }
    // A condition that shows on the unit (display word bit 10) gives it away.
    if (carries_flagged_condition(enemy, 51, 2))
        return false;
    if (enemy.owner && enemy.owner->cell_index.any_in_rect(enemy.rect()))
        return false;
    const int32_t width = floor.width();
    if (width <= 0)
        return false;
    for (int32_t exit : floor.room_exits(room))
        if (std::max(std::abs(exit % width - enemy.x), std::abs(exit / width - enemy.z)) <= 1)
            return false;
    return true;
}

// The start of a computer unit's own turn: the skills it used last turn may be used again, its
// upkeep counts from now, and the generators of its skill rolls move on by one step: each draws
// one output, left unused (the step of a discard of one, made inline).
void start_npc_turn(ai_t& ai)
{
    ai.used_skills.clear();
    ai.upkeep_stepped = true;
    ai.rng[2]();
    ai.rng[3]();
}

} // namespace

bool mimic_turn(unit::enemy_unit_t& enemy, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer)
{
    if (carries_condition_id(enemy, disguise_condition))
        return stay_disguised(enemy, orders, viewer);
    if (!may_disguise(enemy))
        return false;
    double chance = 0.0;
    for (const auto& [passive, count] : enemy.collect_passives(info::passive::disguise))
        chance = std::max(chance, double(passive->value2));
    disguise_appearance(enemy);
    if (!bernoulli_xorshift64(get_ai(enemy).rng[0], chance))
        return false;
    const info::conditioninf_t* disguise = tables::btCondition.find(disguise_condition);
    if (!disguise)
        return false;
    const unit::condition_change_t added = enemy.add_condition(*disguise, double(0x7fffffff));
    if (!added.changed)
        return false;
    emit_condition_change_orders_ex(orders, enemy, condition_ids(added.before), condition_ids(enemy), {}, viewer, 0, 0);
    return true;
}

void grow_enemy(unit::enemy_unit_t& enemy, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer)
{
    if (!carries_condition_id(enemy, growth_pending) || carries_condition_id(enemy, growth_blocked))
        return;
    const level_change_result_t r = change_level(1, enemy);
    if (r.done) {
        data::battle_message_t m = data::expand_text_tags(text_grown, 0);
        unit::tagged_name(m, enemy);
        data::replace_text_tag(m, data::tag_str, r.text.empty() ? L"" : r.text.c_str(), nullptr);
        const auto player = enemy.owner ? enemy.owner->get_player() : nullptr;
        const int32_t look = player && r.change > 0 ? player->serial : 0;
        orders.push_back(act::make_change_lv(enemy, enemy, enemy.state_record().level, enemy.effective_hp(),
                                             enemy.max_hp(), r.change, enemy.is_hp_low() ? 1 : 0, true, look,
                                             make_shared_wstring(m.text), std::make_shared<int32_t>(1)));
    }
    data::condition_map_t& list = enemy.condition_map_mut();
    const condition_list_t before = condition_ids(enemy);
    bool removed = false;
    for (int32_t id : {growth_pending, growth_marker, growth_blocked})
        removed = data::remove_keyed_entries(list, id).changed || removed;
    if (!removed)
        return;
    emit_condition_change_orders_ex(orders, enemy, before, condition_ids(enemy), {}, viewer, 0, 0);
    refresh_actor_conditions(orders, enemy, viewer.get());
}

void companion_turn_step(unit::valet_unit_t& unit, act::order_list_t& orders,
                         const std::shared_ptr<unit::unit_t>& viewer, bool with_turn)
{
    step_hp_record_t record = new_step_hp_record();
    ai_t& ai = get_ai(unit);
    const bool stepped = ai.upkeep_stepped;
    if (!with_turn) {
        // A kept turn: the passive values apply, but the unit regenerates only on its own turns.
        apply_turn_passive_values(unit, orders, viewer, record, 3, false);
        present_death_after_conditions(orders, unit, record, viewer);
        return;
    }
    if (battle_decided())
        return;
    start_npc_turn(ai);
    unit::run_decision(unit, nullptr, 0, &orders);
    finish_unit_turn(unit, orders, viewer, false);
    apply_turn_passive_values(unit, orders, viewer, record, 3, false);
    if (stepped && !unit.has_passive(info::passive::no_step_upkeep) && unit.hp() >= 1.0) {
        if (std::isnan(record.hp_base))
            record.hp_base = unit.max_hp();
        if (unit::party_satiety() > 0)
            accumulate_regeneration(unit, record.hp_base);
        const int32_t n = unit.take_general_units();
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
    // One announcement an enemy a turn: its block comes from the small-block pool, which the
    // list's last holder gives it back to, so a turn takes no heap block for them.
    auto announce = block_pool::make_shared<act::on_enemy_t>();
    act::set_subjects(*announce, uint32_t(unit.serial), 0);
    orders.push_back(std::move(announce));
    if (battle_decided())
        return;
    ai_t& ai = get_ai(unit);
    start_npc_turn(ai);
    const bool stopped = unit.owner && unit.owner->battle_state.stw.has_value();
    if (!stopped) {
        // A disguised mimic wears another record, which lacks the kind-84 passive: it still
        // looks out for whoever uncovers it.
        const bool mimic = unit.has_passive(info::passive::disguise) || carries_condition_id(unit, disguise_condition);
        if (mimic && mimic_turn(unit, orders, viewer))
            return;
        if (ai.wait_counter > 0)
            --ai.wait_counter;
        unit::run_decision(unit, nullptr, 0, &orders);
    }
    finish_unit_turn(unit, orders, viewer, stopped);
    step_hp_record_t record = new_step_hp_record();
    apply_turn_passive_values(unit, orders, viewer, record, 3, stopped);
    present_defeat_after_conditions(orders, unit, record, viewer);
    // A unit that fell this step does not grow.
    if ((unit.hostile_side() & 0x02) && unit.hp() >= 1.0)
        grow_enemy(unit, orders, viewer);
}

} // namespace tovel::battle::logic
