/*
 * Queues skills while an action is computed and later starts them as actions of the player. The
 * two effects only look up the skill and add an entry; nothing runs until the input step drains
 * the queues, plain follow-ups before prioritised hand-overs. Entries leave their queue before
 * their action starts, so whatever that action queues is kept for the next step.
 */
#include "battle/logic/follow_up_effects.h"

#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

const info::skillinf_t* skill_of(int32_t id)
{
    // The record's own id is compared as well, so a lookup that yields a record with another id
    // counts as not found.
    const info::skillinf_t* r = tables::btSkill.find(id);
    return r && r->id == id ? r : nullptr;
}

} // namespace

bool ensuite_t::compute(snapshot_list_t&, int32_t)
{
    const info::skillinf_t* skill = skill_of(effect->follow_up_id());
    if (!skill || !system || !user->unit || !user->unit->is_player())
        return false;
    // The second field is 1 only for an entry that goes into an empty queue; later ones get 0.
    system->follow_ups.push_back({skill, uint8_t(system->follow_ups.empty() ? 1 : 0)});
    return true;
}

bool handover_t::compute(snapshot_list_t&, int32_t)
{
    const info::skillinf_t* skill = skill_of(effect->follow_up_id());
    if (!skill || !system)
        return false;
    auto entry = std::make_unique<system_t::handover_entry_t>();
    entry->record = skill;
    entry->priority = effect->follow_up_priority();
    system->push_handover(std::move(entry));
    return true;
}

int32_t run_queued_player_actions(system_t& battle, act::order_list_t& orders)
{
    const std::shared_ptr<unit::player_unit_t> player = battle.get_player();
    int32_t started = 0;
    // Entries that these actions queue wait for the next step, so a skill that queues itself
    // cannot hold the battle.
    for (size_t n = battle.follow_ups.size(); n > 0 && !battle.follow_ups.empty(); --n) {
        // Copied before pop_front, which destroys the queue's element.
        const system_t::follow_up_t entry = battle.follow_ups.front();
        battle.follow_ups.pop_front();
        if (!player || !entry.record)
            continue;
        action_context_t context = action_context_init(entry.record, 0, nullptr, 0);
        start_action(orders, *player, context, nullptr, false);
        ++started;
    }
    // The whole queue is emptied first, so a hand-over pushed by one of these actions cannot join
    // this round, however small its priority.
    std::vector<std::unique_ptr<system_t::handover_entry_t>> taken;
    while (std::unique_ptr<system_t::handover_entry_t> entry = battle.pop_handover())
        taken.push_back(std::move(entry));
    for (const auto& entry : taken) {
        if (!player || !entry->record)
            continue;
        action_context_t context = action_context_init(entry->record, 0, nullptr, 0);
        context.reaction_flag = entry->reaction_flag;
        context.reaction_value = entry->reaction_value;
        start_action(orders, *player, context, nullptr, false);
        ++started;
    }
    return started;
}

} // namespace tovel::battle::logic
