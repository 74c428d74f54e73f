#include "battle/logic/reactions.h"

#include "battle/act/targets.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

namespace {

bool any_friendly(const unit::unit_t& u)
{
    return first_flag_byte(u) != 0;
}

bool reactive(const action_context_t& context)
{
    return !context.item_copy && !context.origin && context.source_serial == 0;
}

bool same_rect(const act::subject_t& entry)
{
    const auto& a = entry.rect_before;
    const auto& b = entry.rect_after;
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

void queue(system_t& battle, unit::unit_t& reactor, unit::unit_t& other, const info::skillinf_t* skill, int32_t code)
{
    reaction_request_t r;
    r.reactor = std::dynamic_pointer_cast<unit::unit_t>(reactor.weak_from_this().lock());
    r.other = std::dynamic_pointer_cast<unit::unit_t>(other.weak_from_this().lock());
    r.skill = skill;
    r.code = code;
    battle.reaction_queue.push_back(std::move(r));
}

// The noise of the action renews the battle's stamp; the user remembers it.
void hear_noise(system_t& battle, unit::unit_t& user, const unit::unit_t& target)
{
    if (battle.noise_stamp.first != battle.turn_count || any_friendly(user) != any_friendly(target))
        battle.noise_stamp = {battle.turn_count, user.serial};
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&user)) {
        ai_t& ai = get_ai(*npc);
        ai.noise_stamp = {battle.noise_stamp.first, battle.noise_stamp.second};
    }
}

} // namespace

void remember_scope_cells(std::deque<int32_t>& memory, const std::deque<int32_t>& user_cells)
{
    if (memory.empty()) {
        memory = user_cells;
    } else {
        for (int32_t cell : user_cells) {
            bool held = false;
            for (size_t i = 0; i < memory.size(); ++i)
                if (memory[i] == cell) {
                    held = true;
                    if (i != 0)
                        memory.erase(memory.begin() + std::ptrdiff_t(i));
                    break;
                }
            if (held)
                memory.push_front(cell);
        }
    }
    while (memory.size() > 4)
        memory.pop_back();
}

void react_to_hit(act::action_t& order, const action_context_t& context, unit::unit_t& user, unit_snapshot_t& target,
                  const act::subject_t& entry, const std::deque<int32_t>& user_cells)
{
    (void)order;
    unit::unit_t* t = target.unit;
    system_t* battle = user.owner;
    if (!t || !battle)
        return;
    const bool stood_still = any_friendly(user) != any_friendly(*t) && same_rect(entry);
    bool queued = false;
    if (reactive(context) && stood_still && t->has_passive(90)) {
        const double p = passive_sum(*t, 90);
        bool fire = p >= 1.0;
        if (!fire && p > 0.0)
            fire = rule_canonical(rule_stream::counter) < p;
        if (fire) {
            queue(*battle, *t, user, nullptr, 0);
            queued = true;
        }
    }
    if (!queued && reactive(context) && context.record && (effect_byte(*context.record, 84) & 0x02))
        hear_noise(*battle, user, *t);
    if (!user_cells.empty())
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(t))
            remember_scope_cells(get_ai(*npc).scope_cells, user_cells);
}

void remember_hidden_attacker(const action_context_t& context, unit::unit_t& user, unit_snapshot_t& target)
{
    unit::unit_t* t = target.unit;
    if (!t || !user.owner || !unit_is_hidden(user) || !reactive(context) || any_friendly(user) == any_friendly(*t))
        return;
    auto* npc = dynamic_cast<unit::npc_unit_t*>(t);
    if (!npc)
        return;
    ai_t& ai = get_ai(*npc);
    const floor_cells_t* floor = user.owner->floor_view.cells;
    ai.last_hit.cell = floor ? floor->index_of({t->x, t->z}) : -1;
    ai.last_hit.direction = t->dir;
    ai.last_hit.turn = user.owner->turn_count;
}

} // namespace tovel::battle::logic
