#include "battle/logic/turn_end.h"

#include <algorithm>
#include <climits>

#include "battle/act/orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/log_orders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/condition_records.h"
#include "battle/logic/controllers.h"
#include "battle/logic/floor_effects.h"
#include "battle/logic/rules_state.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_class.h"
#include "data/battle_message.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"

namespace tovel::battle::logic {

namespace {

constexpr uint32_t never_runs_out = 1u << 5;
constexpr uint32_t held_condition = 1u << 18;
constexpr int32_t slowed_id = 0x24000009;
constexpr int32_t unslowed_id = 0x24000004;

std::vector<int32_t> sorted_ids(const data::condition_map_t& list)
{
    std::vector<int32_t> ids;
    for (const auto& [key, e] : list)
        ids.push_back(e.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The timed floor effects: each loses a turn; those below 0 run out. The bits of every effect as
// they stood at the first removal are reported.
void count_down_floor_effects(battle_state_t& state, unit::advance_conditions_result_ex& result)
{
    auto& effects = state.source_switches;
    bool removed = false;
    for (auto& e : effects)
        --e.first;
    for (auto it = effects.begin(); it != effects.end();) {
        if (it->first >= 0) {
            ++it;
            continue;
        }
        if (!removed) {
            removed = true;
            result.floor_changed = 1;
            for (const auto& e : effects)
                result.floor_bits |= e.second;
        }
        it = effects.erase(it);
    }
    if (removed)
        state.recompute_switches();
}

uint32_t remaining_floor_bits(const battle_state_t& state)
{
    uint32_t bits = 0;
    for (const auto& e : state.source_switches)
        bits |= e.second;
    return bits;
}

// Conditions the unit must always carry come back before its advance.
void give_standing_conditions(unit::unit_t& unit)
{
    if (!unit.has_passive(info::passive::standing_condition))
        return;
    for (const auto& [entry, times] : unit.collect_passives(info::passive::standing_condition)) {
        if (!entry || carries_condition_id(unit, entry->param))
            continue;
        const info::conditioninf_t* c = tables::btCondition.find(entry->param);
        if (c && c->id == entry->param)
            add_condition_to_unit(unit, unit, *c, 0, INT_MIN, -1);
    }
}

} // namespace

duration_step_t advance_condition_durations(data::condition_map_t& list, const data::passive_counts_t& accelerators,
                                            bool slowed, bool hold, std::vector<int32_t>* collector)
{
    duration_step_t out;
    const std::vector<int32_t> before = sorted_ids(list);
    for (auto it = list.begin(); it != list.end();) {
        data::condition_entry_t& e = it->second;
        const uint32_t display = e.condition ? condition_display_word(*e.condition) : 0u;
        if (!e.condition) {
            e.value -= 1.0;
        } else if (display & never_runs_out) {
            ++it;
            continue;
        } else if ((display & held_condition) && hold) {
            ++it;
            continue;
        } else {
            double rate = 1.0;
            for (const auto& [acc, count] : accelerators)
                if (acc && acc->param == e.id)
                    rate += count * double(acc->value);
            if (slowed && e.id != unslowed_id)
                rate *= 0.5;
            e.value -= rate == 1.0 ? 1.0 : rate;
        }
        if (e.value < -0.1) {
            if (!out.changed) {
                out.changed = true;
                out.before = before;
            }
            if (collector && (display & held_condition))
                collector->push_back(e.id);
            it = list.erase(it);
            continue;
        }
        ++it;
    }
    return out;
}

void advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result)
{
    data::condition_map_t& own = unit.condition_map_mut();
    if (!own.empty()) {
        const bool slowed = carries_condition_id(unit, slowed_id);
        const bool hold = (unit.friendly_side() & 0x02) != 0;
        const data::passive_counts_t accelerators = unit.collect_passives(info::passive::condition_decay);
        const bool player = unit.is_player();
        duration_step_t step =
            advance_condition_durations(own, accelerators, slowed, hold, player ? &result.expired_marked : nullptr);
        result.changed = step.changed ? 1 : 0;
        result.before = std::move(step.before);
        if (step.changed)
            unit.invalidate_cache();
    }
    log_t& controller = get_controller(unit);
    const int32_t check = unit.check_kind28();
    if (check == 0)
        controller.rest_phase = 0;
    else
        controller.rest_phase = controller.rest_phase != 0 ? 0 : check;
}

void advance_player_turn(unit::player_unit_t& player, unit::advance_conditions_result_ex& result)
{
    result.floor_bits = 0;
    system_t* battle = player.owner;
    const bool stopped = battle && battle->battle_state.stw.has_value();
    if (battle) {
        ++battle->turn_count;
        if (stopped)
            ++battle->stopped_turn_count;
    }
    data::set_signed_value(32, data::signed_value_at(32) + 1);
    if (data::dungeon_record_t* run = data::dungeon_record_if_exists()) {
        const data::dungeon_run_t& now = run->get();
        if (!now.turn_ids.empty() || now.turn_flag) {
            data::dungeon_run_t& record = run->edit();
            record.turn_ids.clear();
            record.turn_flag = false;
        }
    }
    pc_t& pc = get_pc(player);
    pc.haste_phase = player.check_kind27() == 0 ? false : !pc.haste_phase;
    if (!battle)
        return;
    if (!stopped) {
        std::vector<int32_t> gone;
        for (const unit::cell_index_t::entry_t& e : battle->cell_index.entries()) {
            auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(e.object);
            if (!trap || trap->rem == trap_lifetime_unlimited)
                continue;
            if (--trap->rem > 0) {
                result.aging_traps.push_back(trap);
                continue;
            }
            result.trap_expired = 1;
            result.expired_traps.push_back(trap);
            gone.push_back(trap->serial);
        }
        for (int32_t serial : gone)
            battle->cell_index.erase_serial(serial);
        if (!gone.empty())
            battle->cell_index.bump_version();
    }
    count_down_floor_effects(battle->battle_state, result);
}

void refresh_actor_conditions(act::order_list_t& orders, unit::unit_t& unit, const unit::unit_t* viewer)
{
    std::vector<int32_t> conditions = unit.sorted_kind32_values();
    std::vector<act::aura_entry_t> auras = aura_entries(unit);
    act::push_actor_condition(orders, unit, viewer, conditions, auras);
}

void finish_unit_turn(unit::unit_t& unit, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& viewer,
                      bool skip_advance)
{
    give_standing_conditions(unit);
    if (skip_advance)
        return;
    // The record is the turn end's own; only the player's advance fills its floor and trap part,
    // which is empty for every other unit.
    unit::advance_conditions_result_ex result;
    unit.advance_conditions(result);
    if (result.changed) {
        emit_condition_change_orders_ex(orders, unit, result.before, condition_ids(unit), {}, viewer, 0, 1);
        refresh_actor_conditions(orders, unit, viewer.get());
    }
    system_t* battle = unit.owner;
    const uint32_t viewer_id = viewer ? uint32_t(viewer->serial) : 0u;
    if (battle) {
        if (result.floor_changed) {
            // What ran out is named; then the markers show what remains.
            const uint32_t ended = result.floor_bits & ~remaining_floor_bits(battle->battle_state);
            const std::wstring names = floor_effect_names(ended);
            if (!names.empty()) {
                data::battle_message_t m = data::expand_text_tags(293, 0);
                data::replace_text_tag(m, data::tag_str, names.c_str(), nullptr);
                const tovel::shared_wstring line = make_shared_wstring(m.text);
                if (!line.empty())
                    orders.push_back(act::make_unit_log_order(viewer_id, 0, line));
            }
            orders.push_back(make_marker_order(viewer_id, floor_marker_word(battle->battle_state)));
        }
        for (const auto& trap : result.expired_traps) {
            orders.push_back(act::make_del_unit_actor_order(uint32_t(trap->serial)));
            data::battle_message_t m = data::expand_text_tags(24, 0);
            unit::object_display_name(m, *trap);
            const tovel::shared_wstring line = make_shared_wstring(m.text);
            if (!line.empty())
                orders.push_back(act::make_unit_log_order(viewer_id, 0, line));
        }
        for (const auto& trap : result.aging_traps)
            act::push_footer(orders, *trap, nullptr, make_shared_wstring(trap->short_name()));
    }
    // Conditions the player held with its companions run out for them too.
    if (unit.is_player() && !result.expired_marked.empty() && battle) {
        std::vector<std::shared_ptr<unit::unit_t>> companions;
        for (const auto& [serial, u] : battle->units)
            if (u && (u->friendly_side() & 0x02))
                companions.push_back(u);
        for (const auto& c : companions)
            for (int32_t id : result.expired_marked) {
                const condition_list_t before = condition_ids(*c);
                if (!data::remove_keyed_entries(c->condition_map_mut(), id).changed)
                    continue;
                c->invalidate_cache();
                emit_condition_change_orders_ex(orders, *c, before, condition_ids(*c), {}, viewer, 0, 0);
                refresh_actor_conditions(orders, *c, viewer.get());
            }
    }
}

} // namespace tovel::battle::logic
