// The controllers' construction, per-turn reset, cell memories and the operations that live on
// them. Their saved form is in controller_save.cpp.
#include "battle/logic/controllers.h"

#include "battle/logic/turn_end.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/system/system.h"
#include "battle/unit/decision_slots.h"
#include "battle/unit/enemy.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_class.h"
#include "battle/unit/unit_host.h"
#include "battle/unit/valet.h"
#include "data/battle_record.h"
#include "data/info_records.h"
#include "data/party_ops.h"

namespace tovel::battle::logic {

// Every member keeps its header default, so invalid stays false and no generator is copied from a
// unit.
ai_t::ai_t(loading_t) {}

ai_t::ai_t(const unit::unit_t& unit)
{
    invalid = true;
    // All four start as copies of the unit's current state, which itself does not advance. After
    // the discards the first number from rng[1] equals the second from rng[0], so the streams
    // overlap.
    rng.fill(*unit.rng);
    rng[1].discard(1);
    rng[2].discard(2);
    rng[3].discard(3);
    // A companion starts one plan behind, so that its first comparison sees a plan it has not
    // answered yet.
    if (unit.friendly_side() & 0x02) {
        const data::battle_record_t& plans = data::battle_record();
        session_stamp_a = plans.step_counter - 1;
        session_stamp_b = plans.action_counter - 1;
    }
    invalid = false;
}

void ai_t::reset_turn()
{
    // The base call clears moved. Flags such as alerted, item_taken and hidden are left alone and
    // outlast the turn.
    log_t::reset_turn();
    acted = false;
    stepped = false;
    moved_this_turn = false;
    turn_over = false;
    extra_pass_blocked = false;
}

// An empty memory accepts even -1, as a placeholder that the next real cell replaces.
void record_cell(std::deque<int32_t>& memory, int32_t cell, size_t limit)
{
    if (memory.empty()) {
        memory.push_front(cell);
        return;
    }
    // A unit standing still, or one with no cell, leaves the remembered order as it is.
    if (memory.front() == cell || cell == -1)
        return;
    if (memory.front() == -1)
        memory.pop_front();
    // Removing the older entry first keeps each cell unique: with limit 8, recording 7 into 5, 3,
    // 7 gives 7, 5, 3.
    memory.erase(std::remove(memory.begin(), memory.end(), cell), memory.end());
    memory.push_front(cell);
    while (memory.size() > limit)
        memory.pop_back();
}

void ai_t::reverse_memory(const floor_cells_t& floor, stratum::grid_point_t point)
{
    // The trail is in order of recency, so the binary search below needs a sorted copy.
    std::vector<int32_t> sorted(trail.begin(), trail.end());
    std::sort(sorted.begin(), sorted.end());
    std::deque<int32_t> reversed;
    for (int d = 0; d < 8; ++d) {
        const stratum::grid_point_t step = dir_step(d);
        // The sum is made in 64 bits because signed 32-bit overflow would be undefined.
        const int32_t cell = floor.index_of({int32_t(int64_t(point.x) + step.x), int32_t(int64_t(point.y) + step.y)});
        if (!std::binary_search(sorted.begin(), sorted.end(), cell))
            reversed.push_back(cell);
    }
    trail = std::move(reversed);

    sorted.assign(recent_exits.begin(), recent_exits.end());
    std::sort(sorted.begin(), sorted.end());
    std::deque<int32_t> exits;
    for (int32_t r = 0; r < floor.room_count(); ++r)
        for (int32_t cell : floor.room_exits(r))
            if (!std::binary_search(sorted.begin(), sorted.end(), cell))
                exits.push_back(cell);
    recent_exits = std::move(exits);
    roam_goal = -1;
}

pc_t& get_pc(unit::player_unit_t& unit)
{
    if (!unit.pc)
        unit.pc = std::make_shared<pc_t>();
    return *unit.pc;
}

ai_t& make_ai(unit::npc_unit_t& unit)
{
    // This replaces whatever the slot holds, memory included, so get_ai calls it only when the
    // slot is empty.
    unit.ai = std::make_shared<ai_t>(unit);
    return *unit.ai;
}

log_t& get_controller(unit::unit_t& unit)
{
    if (auto* npc = unit::as_npc(&unit))
        return get_ai(*npc);
    if (auto* player = unit::as_player(&unit))
        return get_pc(*player);
    if (!unit.log)
        unit.log = std::make_shared<log_t>();
    return *unit.log;
}

void mark_enemy_controllers(system_t& battle)
{
    // get_ai makes a controller for an enemy that has none yet, so the mark is not lost on it.
    for (const auto& [serial, unit] : battle.units)
        if (auto* enemy = unit::as_enemy(unit.get()))
            get_ai(*enemy).alerted = true;
}

std::unique_ptr<passive_pick_t> pick_random_passive_id(const unit::unit_t& unit)
{
    auto pick = std::make_unique<passive_pick_t>();
    // Drawing from a copy leaves the unit's own sequence untouched.
    pick->rng = *unit.rng;
    std::vector<int32_t> ids;
    for (const auto& [record, count] : unit.collect_passives(info::passive::disguise)) {
        (void)count;
        // Walk the unit records of the id range rather than every id in it: a range is data,
        // and a wide one must not cost billions of lookups.
        if (record->param2 < record->param)
            continue;
        // Both ends of the range count: 100 to 103 over records 100, 100 and 102 adds 100 and 102.
        const info::unitinf_t* it = tables::btUnit.lower_bound(record->param);
        const info::unitinf_t* end = tables::btUnit.upper_bound(record->param2);
        const size_t first = ids.size();
        // The size test keeps back() off an empty list and limits the duplicate check to this
        // range. An id covered by two passives can therefore enter twice and be drawn more often.
        for (; it < end; ++it)
            if (ids.size() == first || ids.back() != it->id)
                ids.push_back(it->id);
    }
    // With no candidates the id stays 0, and the modulo by zero is avoided.
    if (!ids.empty())
        pick->id = ids[pick->rng() % ids.size()];
    return pick;
}

int32_t controller_disguise_id(unit::unit_t& enemy)
{
    auto* npc = unit::as_npc(&enemy);
    if (!npc)
        return 0;
    ai_t& ai = get_ai(*npc);
    // The test is on the pointer, not the id, so a pick of 0 is also kept and not drawn again.
    if (!ai.passive_pick)
        ai.passive_pick = pick_random_passive_id(enemy);
    return ai.passive_pick->id;
}

std::pair<bool, bool> proximity_aura_state(unit::unit_t& unit)
{
    std::pair<bool, bool> state{false, false};
    // The callback runs only on a change, so the second value means something only when the first
    // is true.
    update_area_presence(unit, get_controller(unit), [&](bool inside) { state = {true, inside}; });
    return state;
}

void load_controllers_into(unit::unit_init_t& init, const packed_value_t& saved)
{
    controllers_t c = load_controllers(saved);
    init.ai = std::move(c.ai);
    init.pc = std::move(c.pc);
}

void perform_outcome(unit::npc_unit_t& unit, int32_t outcome, void* context, void* orders)
{
    // The action takes precedence: orders is ignored when both are given. The casts from void* are
    // unchecked, so callers must pass exactly these types.
    if (context) {
        auto& action = *static_cast<act::action_t*>(context);
        if (outcome == 1)
            unit::conceal_npc_so(unit, action);
        else if (outcome == 2)
            unit::reveal_npc_so(unit, action, true);
        return;
    }
    if (!orders)
        return;
    auto& list = *static_cast<act::order_list_t*>(orders);
    if (outcome == 1)
        unit::conceal_npc(unit, list);
    else if (outcome == 2)
        unit::reveal_npc(unit, list, true, nullptr);
}

void stir_ai(unit::npc_unit_t& unit)
{
    ai_t& ai = get_ai(unit);
    // Iterating by reference matters, since copies would leave the controller's own generators
    // unstirred.
    for (xorshift64_t& generator : ai.rng)
        unit::stir_generator(generator);
    if (ai.aux_rng)
        unit::stir_generator(*ai.aux_rng);
}

bool player_pending_flag(unit::player_unit_t& player)
{
    // Reads the slot directly, so that merely asking does not create a controller.
    if (!player.pc)
        return false;
    pc_t& pc = *player.pc;
    if (pc.haste_phase && !player.has_passive(info::passive::haste))
        pc.haste_phase = false;
    return pc.haste_phase;
}

void install_controller_hooks()
{
    // A new run draws the persistent integers 8 to 11 anew: the step generators seeded from them
    // start again on their first use.
    data::set_pair_cache_reset([] { rules_state().step_generators.clear(); });
}

} // namespace tovel::battle::logic
