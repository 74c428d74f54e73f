/*
 * Decides what a struck unit and its surroundings do in answer to an action, and queues the
 * answers on the battle instead of carrying them out. react_to_hit tries revenge, then a counter,
 * then the noise of the action, and a queued answer shuts out the later kinds. The passives of a
 * unit supply the skills and limits, and the noise stamps held by the battle and by each
 * computer-controlled unit keep one noise from being answered twice by the same unit. Random picks
 * come from the counter stream and the units' own generators, so the order and number of draws
 * affect later results.
 */
#include "battle/logic/reactions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/act/targets.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/permissions.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

bool any_friendly(const unit::unit_t& u)
{
    return first_flag_byte(u) != 0;
}

// An item copy, an action with an origin or one with a source serial provokes nothing;
// react_to_hit and remember_hidden_attacker both depend on this gate.
bool reactive(const action_context_t& context)
{
    return !context.item_copy && !context.origin && context.source_serial == 0;
}

bool counter_allowed(const action_context_t& context)
{
    return reactive(context) && !context.running;
}

// All four edges must agree, so a target shifted by even one cell does not count as having stood
// still.
bool same_rect(const act::subject_t& entry)
{
    const auto& a = entry.rect_before;
    const auto& b = entry.rect_after;
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

int32_t chebyshev(const unit::unit_t& a, const unit::unit_t& b)
{
    // Diagonal steps cost the same as straight ones: differences of 3 and -5 give 5.
    return std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
}

// The side code of a counter's provoker: 0 the player-controlled unit, 2 a commander, 1 any
// other unit.
int32_t side_code(const unit::unit_t& u)
{
    if (u.is_player())
        return 0;
    return (second_flag_byte(u) & 2) ? 2 : 1;
}

void queue(system_t& battle, unit::unit_t& reactor, unit::unit_t& other, const info::skillinf_t* skill, int32_t code)
{
    reaction_request_t r;
    // weak_from_this gives a null pointer for a unit that no shared pointer owns, where
    // shared_from_this would throw.
    r.reactor = std::dynamic_pointer_cast<unit::unit_t>(reactor.weak_from_this().lock());
    r.other = std::dynamic_pointer_cast<unit::unit_t>(other.weak_from_this().lock());
    r.skill = skill;
    r.code = code;
    battle.reaction_queue.push_back(std::move(r));
}

// The noise of the action renews the battle's stamp; the user remembers it.
void hear_noise(system_t& battle, unit::unit_t& user, const unit::unit_t& target)
{
    // Within one turn, an action between units of the same side keeps the earlier stamp, so units
    // that already answered it stay quiet. A new turn or a hit across sides sets a new stamp.
    if (battle.noise_stamp.first != battle.turn_count || any_friendly(user) != any_friendly(target))
        battle.noise_stamp = {battle.turn_count, user.serial};
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&user)) {
        ai_t& ai = get_ai(*npc);
        ai.noise_stamp = {battle.noise_stamp.first, battle.noise_stamp.second};
    }
}

// B: a commander struck while standing still may answer with one of its kind-140 skills.
bool try_counter(system_t& battle, act::action_t& order, unit::unit_t& user, unit::unit_t& t)
{
    // One step of the stored engine per attempt; the shuffle draws from a copy.
    xorshift32_t engine = load_rule_engine(rule_stream::counter);
    // The stored stream moves on before any entry is looked at, so an attempt costs one step
    // however many entries there are and whether or not one succeeds.
    xorshift32_t stored = engine;
    xorshift32_discard(stored, 1);
    store_rule_engine(rule_stream::counter, stored);
    const int32_t side = side_code(user);
    const std::vector<const info::passiveinf_t*> listed = counter_entries(t, side);
    std::vector<int> shuffled(listed.size());
    std::iota(shuffled.begin(), shuffled.end(), 0);
    shuffle_ints(shuffled, engine);
    std::vector<const info::passiveinf_t*> entries;
    for (int k : shuffled)
        entries.push_back(listed[size_t(k)]);
    // Must follow the shuffle: the partition is stable, so the random order survives within each
    // of its two groups.
    order_counters_by_side(entries, side);
    const bool across = any_friendly(user) != any_friendly(t);
    for (const info::passiveinf_t* entry : entries) {
        const info::skillinf_t* skill = can_use_skill(t, entry->param, entry->param2);
        if (!skill)
            continue;
        // A skill aimed at foes goes to the attacker, one aimed at allies to the struck unit
        // itself. A foe skill that fails the side test can still pass as an ally skill, and an
        // entry that fits neither gives way to the next.
        if (skill->aims_at_foes() && across)
            queue(battle, t, user, skill, reaction_counter);
        else if (skill->aims_at_allies())
            queue(battle, t, t, skill, reaction_counter);
        else
            continue;
        // An entry with a third parameter shows the countering unit's conditions.
        if (entry->param3 != 0) {
            // The conditions go into the current order at once, while the counter itself waits in
            // the queue.
            const condition_state_t state = condition_state(t);
            if (state.changed)
                emit_condition_presentation(order, t, state);
        }
        return true;
    }
    return false;
}

// C.2: every computer-controlled unit with an alert table that hears the noise may answer once.
void answer_noise(system_t& battle, unit::unit_t& user)
{
    const auto player = battle.get_player();
    const floor_cells_t* floor = battle.floor_view.cells;
    // The loop runs over its own list of shared pointers, so the units stay alive and the
    // iteration does not depend on the battle's map.
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [serial, u] : battle.units)
        if (u)
            units.push_back(u);
    for (const auto& u : units) {
        auto* n = dynamic_cast<unit::npc_unit_t*>(u.get());
        if (!n)
            continue;
        ai_t& ai = get_ai(*n);
        // The noisy unit takes the stamp itself and so does not answer its own noise.
        if (n == &user) {
            ai.noise_stamp = {battle.noise_stamp.first, battle.noise_stamp.second};
            continue;
        }
        if (n->hp() < 1.0 || !n->has_passive(info::passive::alert_response))
            continue;
        const alert_table_t table = alert_table_of(*n);
        // Level 2 applies when the player is in no room, or when there is no player or floor; in a
        // room it is 0 for units of the same room and 1 for others. The player's range then lowers
        // any level to 0: with the player in a passage and a limit of 2, a unit two cells away
        // gets 0.
        int32_t level = 2;
        if (player && floor) {
            const int32_t room = room_index_at(*floor, {player->x, player->z});
            if (room != -1)
                level = room == room_index_at(*floor, {n->x, n->z}) ? 0 : 1;
            const unit::range_limit_t limit = player->range_limit();
            if (level > 0 && (limit.unlimited || chebyshev(*n, *player) <= limit.value))
                level = 0;
        }
        auto it = table.find(level);
        if (it == table.end())
            continue;
        // Distance is measured to the unit that made the noise, whereas the level above depends on
        // the player.
        const int32_t distance = chebyshev(*n, user);
        std::vector<const info::skillinf_t*> candidates;
        for (const auto& [id, response] : it->second)
            if (response.second >= distance && unit_can_use_skill(*n, *response.first))
                candidates.push_back(response.first);
        if (candidates.empty())
            continue;
        // The stamp is checked and taken only when a usable response exists, so a unit that had
        // none can still answer the same stamp at a later action.
        if (ai.noise_stamp.turn == battle.noise_stamp.first && ai.noise_stamp.serial == battle.noise_stamp.second)
            continue;
        ai.noise_stamp = {battle.noise_stamp.first, battle.noise_stamp.second};
        // The cast to unsigned keeps the remainder from being negative. The unit's generator is
        // drawn from only when it really answers, so silent units keep their sequence.
        const uint32_t pick = uint32_t(ai.rng[2]()) % uint32_t(candidates.size());
        queue(battle, *n, *n, candidates[pick], reaction_alert);
    }
}

} // namespace

int32_t counter_side_mask(const info::passiveinf_t& entry)
{
    return entry.param4;
}

std::vector<const info::passiveinf_t*> counter_entries(const unit::unit_t& unit, int32_t side)
{
    std::vector<const info::passiveinf_t*> out;
    for (const auto& [entry, times] : unit.collect_passives(info::passive::counter_attack)) {
        if (!entry || !counter_entry_fits_unit(unit, *entry))
            continue;
        // Each bit admits one side code: mask 5 accepts 0 and 2 but not 1, and mask 0 accepts
        // every side. The range test keeps the shift defined.
        const int32_t mask = counter_side_mask(*entry);
        if (mask == 0 || (side >= 0 && side < 31 && (mask & (1 << side))))
            out.push_back(entry);
    }
    return out;
}

void order_counters_by_side(std::vector<const info::passiveinf_t*>& entries, int32_t side)
{
    (void)side; // counter_entries kept only the entries that accept the side
    // Entries that name their sides come before those open to all, and so are tried first.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const info::passiveinf_t* e) { return counter_side_mask(*e) != 0; });
}

bool counter_entry_fits_unit(const unit::unit_t& unit, const info::passiveinf_t& entry)
{
    (void)unit;
    return entry.param != 0;
}

const info::skillinf_t* can_use_skill(const unit::unit_t& unit, int32_t skill_id, int32_t level)
{
    (void)level;
    const info::skillinf_t* skill = tables::btSkill.find(skill_id);
    // The found record must carry the asked id itself, or the skill counts as missing.
    if (!skill || skill->id != skill_id || !unit_can_use_skill(unit, *skill))
        return nullptr;
    return skill;
}

condition_state_t condition_state(const unit::unit_t& unit)
{
    condition_state_t state;
    state.values = unit.sorted_kind32_values();
    state.auras = aura_entries(unit);
    // changed means that there is something to show; no earlier state is compared.
    state.changed = !state.values.empty() || !state.auras.empty();
    return state;
}

void emit_condition_presentation(act::action_t& order, const unit::unit_t& unit, const condition_state_t& state)
{
    auto so = std::make_unique<act::actor_condition_so>();
    so->unit = uint32_t(unit.serial);
    so->conditions = state.values;
    so->auras = state.auras;
    order.suborders.push_back(std::move(so));
}

void collect_alert_responses(alert_table_t& table, const info::passiveinf_t& entry)
{
    // One 32-bit parameter holds two signed 16-bit values in memory order. On a little-endian
    // machine 0x00050001 gives level 1 and distance 5.
    int16_t level = 0, distance = 0;
    std::memcpy(&level, &entry.param4, 2);
    std::memcpy(&distance, reinterpret_cast<const uint8_t*>(&entry.param4) + 2, 2);
    for (int32_t id : {entry.param, entry.param2, entry.param3}) {
        // INT32_MIN ends the list, so ids after it are not read, while an unknown id is merely
        // skipped.
        if (id == INT32_MIN)
            break;
        const info::skillinf_t* skill = tables::btSkill.find(id);
        if (!skill || skill->id != id)
            continue;
        // A skill listed twice for a level keeps its greater distance: 3 and then 5 leaves 5.
        auto [it, added] = table[level].try_emplace(id, skill, int32_t(distance));
        if (!added)
            it->second.second = std::max(it->second.second, int32_t(distance));
    }
}

alert_table_t alert_table_of(const unit::unit_t& unit)
{
    alert_table_t table;
    for (const auto& [entry, times] : unit.collect_passives(info::passive::alert_response))
        if (entry)
            collect_alert_responses(table, *entry);
    return table;
}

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
    // Cells leave from the back. A first list of six cells, taken over whole above, is cut to its
    // front four here.
    while (memory.size() > 4)
        memory.pop_back();
}

void react_to_hit(act::action_t& order, const action_context_t& context, unit::unit_t& user, unit_snapshot_t& target,
                  const act::subject_t& entry, const std::deque<int32_t>& user_cells)
{
    unit::unit_t* t = target.unit;
    system_t* battle = user.owner;
    if (!t || !battle)
        return;
    // Revenge and counters both need a hit across sides that left the target in place.
    const bool stood_still = any_friendly(user) != any_friendly(*t) && same_rect(entry);
    bool queued = false;
    if (reactive(context) && stood_still && t->has_passive(info::passive::revenge)) {
        const double p = passive_sum(*t, info::passive::revenge);
        // A sum of 1 or more fires without a draw, and 0 or less never fires. In between, 0.25
        // fires for draws below 0.25, and that draw comes from the same stream that try_counter
        // uses.
        bool fire = p >= 1.0;
        if (!fire && p > 0.0)
            fire = rule_canonical(rule_stream::counter) < p;
        if (fire) {
            queue(*battle, *t, user, nullptr, reaction_revenge);
            queued = true;
        }
    }
    // Stricter than revenge: the context must not be running, the target needs bit 1 of its second
    // flag byte, and the hit must have done damage.
    if (!queued && counter_allowed(context) && stood_still && (second_flag_byte(*t) & 0x02) &&
        target.changes.damage > 0.0 && t->has_passive(info::passive::counter_attack))
        queued = try_counter(*battle, order, user, *t);
    if (!queued && reactive(context) && context.record && context.record->makes_noise()) {
        // The stamp has to be renewed first, because answer_noise compares each unit's memory with
        // it.
        hear_noise(*battle, user, *t);
        answer_noise(*battle, user);
    }
    // Runs whatever was queued above, so a target that answers still updates its remembered cells.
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
    // The stored cell and direction are the target's own, not those of the hidden user. Without a
    // floor the cell is -1.
    ai.last_hit.cell = floor ? floor->index_of({t->x, t->z}) : -1;
    ai.last_hit.direction = t->dir;
    ai.last_hit.turn = user.owner->turn_count;
}

} // namespace tovel::battle::logic
