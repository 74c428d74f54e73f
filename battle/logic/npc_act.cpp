#include "battle/logic/npc_act.h"


#include "battle/act/action.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/decision_dispatch.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/summon_effects.h"
#include "battle/logic/valet_arrival.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit_class.h"
#include "battle/unit/valet.h"
#include "data/bt_param.h"
#include "data/dungeon_record.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

// What a companion that answered a call carries for good.
constexpr int32_t called_condition = 0x2400002B;

// The game's deciders: the acting unit of the turn is the player; the reaction flag lets a
// companion decide first after an enemy's reaction.
int32_t decide_through_dispatch(const npc_decision_t& d)
{
    auto* player = unit::as_player(d.acting);
    if (!player)
        return -1;
    return decide(d.orders, d.latest_action, d.unit, d.mode, *player, d.operation, d.primary, d.in_phase, d.reacted);
}

} // namespace

npc_decider_t& npc_decider()
{
    static npc_decider_t decider = decide_through_dispatch;
    return decider;
}

unit::valet_unit_t* add_valet_from_request(system_t& battle, act::order_list_t& orders,
                                           const std::array<int32_t, 8>& request)
{
    const int32_t e = request[6];
    const int32_t param_id = request[7];
    weighted_list_t candidates;
    for (const data::weighted_unit_t& u : bt_param_units(param_id, e))
        if (u.unit) {
            candidates.entries.push_back({u.weight, u.unit->id});
            candidates.total += u.weight;
        }
    if (candidates.entries.empty())
        return nullptr;
    xorshift32_t draws = companion_draws();
    const int32_t id = weighted_pick_xorshift32(draws, candidates);
    set_valet_level_record(id, data::level_record_t{request[3], request[4], request[5]});
    const stratum::grid_point_t cell{request[0], request[1]};
    unit::valet_unit_t* unit = add_valet_with_orders(battle, orders, id, param_id, &cell, e, 0);
    if (!unit)
        return nullptr;
    const info::conditioninf_t* called = tables::btCondition.find(called_condition);
    if (called && called->id == called_condition)
        unit->add_condition(*called, 0x7fff);
    return unit;
}

void record_npc_decision(ai_t& ai, int32_t result)
{
    if (result == 0)
        return;
    if (result > 0)
        ai.acted = true;
    else
        ai.stepped = ai.moved_this_turn = true;
    ai.hit_by_sides = 0;
}

int32_t npc_act_step(turn_captures_t& captures, const std::shared_ptr<unit::unit_t>& unit, int32_t mode,
                     int32_t operation, bool primary, bool in_phase)
{
    captures.actor = unit;
    system_t& battle = *captures.battle;
    // A companion call the record holds is answered first; the companion that comes acts.
    if (data::dungeon_record().get().extra_block) {
        const std::array<int32_t, 8> request = *data::dungeon_record().get().extra_block;
        data::dungeon_record().edit().extra_block.reset();
        if (unit::valet_unit_t* called = add_valet_from_request(battle, *captures.orders, request))
            captures.actor = std::static_pointer_cast<unit::unit_t>(called->shared_from_this());
    }
    // Where every unit stands before the decision: the deciders' steps and the actions they run
    // walk no cell entry of their own, so every unit they moved takes its step below.
    refresh_position_snapshot(captures.snapshot, battle);
    auto* npc = unit::as_npc(unit.get());
    int32_t r = 0;
    if (npc) {
        const npc_decider_t& decider = npc_decider();
        if (decider) {
            npc_decision_t d{*captures.orders, captures.latest_action, *npc};
            d.mode = mode;
            d.acting = captures.acting.get();
            d.operation = operation;
            d.primary = primary;
            d.in_phase = in_phase;
            d.reacted = captures.reacted && (unit->friendly_side() & 2) != 0;
            r = decider(d);
        } else {
            r = -1;
        }
    }
    if (r != 0) {
        captures.reacted = false;
        if (npc)
            record_npc_decision(get_ai(*npc), r);
        if (r > 0) {
            captures.last_actor = captures.actor;
            captures.acted = true;
        }
        captures.acted_set.insert(uint32_t(unit->serial));
    }
    // Every unit that the decision moved (the deciding unit, the ones its action pushed, warped
    // or brought in) takes its cell entry step: it remembers the cells it passed, its presence,
    // its sighting and, for the player, its room are looked at again.
    const moved_units_t moved = collect_moved_units(captures.snapshot);
    bool player_moved = false;
    if (!moved.units.empty()) {
        std::vector<moved_unit_t> walked;
        walked.reserve(moved.units.size());
        for (const auto& [serial, entry] : moved.units) {
            walked.push_back({entry.first, entry.second});
            if (entry.first->is_player())
                player_moved = true;
        }
        const int32_t walk = captures.latest_action ? step_units_onto_cells_b(*captures.latest_action, walked, false)
                                                    : step_units_onto_cells(*captures.orders, walked, false);
        if (walk == -1)
            captures.room_check = -1;
        else if (walk == 1)
            captures.room_check = 0;
    }
    // The player's room after a unit that acted: what came into or went out of sight.
    if (r > 0 && captures.room_check == -1) {
        if (const auto player = battle.get_player()) {
            if (captures.latest_action)
                run_room_entry_check_b(*captures.latest_action, *player, false, true);
            else
                run_room_entry_check(*captures.orders, *player, false, true);
        }
        captures.room_check = 0;
    }
    // The player pushed onto a trap away from the cell of its last pickup stops the turn.
    if (player_moved) {
        if (const auto player = battle.get_player()) {
            const int32_t cell = unit_cell_index(*player);
            if (cell != battle.last_player_cell &&
                battle.cell_index.any_in_rect_if(player->rect(), [](const std::shared_ptr<unit::object_t>& o) {
                    return dynamic_cast<const unit::ltrap_t*>(o.get()) != nullptr;
                }))
                captures.stop = true;
        }
    }
    return r;
}

candidate_result_t act_candidate(turn_captures_t& captures, int32_t side, size_t count_before,
                                 const std::shared_ptr<unit::unit_t>& unit, int32_t operation, bool primary)
{
    const int32_t mode = (side == 1 || side == 3) ? 2 : (unit->check_kind27() != 0 ? 1 : 0);
    candidate_result_t out;
    out.result = npc_act_step(captures, unit, mode, operation, primary, true);
    out.added = count_before < captures.orders->size();
    return out;
}

bool again_passive_matches(const unit::unit_t& unit, const info::passiveinf_t& passive, const act::action_t& latest)
{
    const uint32_t bits = uint32_t(passive.param);
    const bool own_party = unit.friendly_side() != 0;
    auto find = [&](auto test) -> bool {
        for (const auto& [serial, subject] : latest.subjects)
            if (subject && test(*subject))
                return true;
        return false;
    };
    bool found = false;
    if (bits & 0x02)
        found = find([&](const act::subject_t& s) { return ((s.flags & 0xFF) != 0) != own_party; });
    if (!found && (bits & 0x01))
        found = find([&](const act::subject_t& s) { return ((s.flags & 0xFF) != 0) == own_party; });
    if (!found && (bits & 0x04))
        found = find([&](const act::subject_t& s) { return s.unit == uint32_t(unit.serial); });
    if (!found)
        return false;
    const int32_t id = latest.record.id;
    return id == passive.param2 || id == passive.param3 || id == passive.param4;
}

bool acts_again(const unit::unit_t& unit, const act::action_t& latest)
{
    if (!unit.has_passive(info::passive::act_again))
        return false;
    for (const auto& [passive, times] : unit.collect_passives(info::passive::act_again))
        if (passive && again_passive_matches(unit, *passive, latest))
            return true;
    return false;
}

bool haste_filter(std::vector<std::shared_ptr<unit::unit_t>>& held_back, const std::shared_ptr<unit::unit_t>& unit)
{
    const int32_t check = unit->check_kind27();
    if (check < 0)
        held_back.push_back(unit);
    return check > 0;
}

} // namespace tovel::battle::logic
