/*
 * Chooses and carries out one skill for a computer-controlled unit. try_skill_action gathers what
 * the steps share in a skill_try_t, lets candidate_skills build a working copy of the unit's list,
 * and may give up at the reach and perception gates. order_candidates and candidate_directions
 * then fix the order of skills and directions, and a loop runs pick_candidate, skill_acceptable,
 * evaluate_skill_targets and run_skill_action until one action takes effect or nothing is left.
 * Skills added on the way are list elements pointing into the deque added, which apply_skill_swaps
 * fills first and expand_skill_set extends later. Randomness for the search comes from local
 * copies of the generators, so a fruitless attempt leaves rng[2] and rng[3] as they were.
 */
#include "battle/logic/skill_action.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <climits>
#include <cmath>
#include <set>

#include "battle/act/action.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/action_run.h"
#include "battle/logic/candidate_filters.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/permissions.h"
#include "battle/logic/pipeline.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/skill_targets.h"
#include "battle/logic/view_cells.h"
#include "battle/logic/unit_walks.h"
#include "battle/logic/warp_link.h"
#include "battle/logic/weighted_choice.h"
#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

namespace {

using list_t = skill_entry_list_t;

// Rectangle a meets rectangle b grown by r.
bool meets_grown(const stratum::grid_rect_t& a, const stratum::grid_rect_t& b, int64_t r)
{
    // The comparisons are strict, so rectangles that merely touch do not meet. With b spanning 10
    // to 12 and r = 3 the grown span is 7 to 15: an a starting at 14 meets it, one starting at 15
    // does not. The 64-bit r keeps a large reach from overflowing the sums.
    return a.x0 < b.x1 + r && b.x0 - r < a.x1 && a.y0 < b.y1 + r && b.y0 - r < a.y1;
}

// The reach gate: somebody to act on is within the unit's strike reach.
bool reach_gate(unit::npc_unit_t& unit, unit::unit_t& focus, const warpable_t& link, bool fixed_mode, int32_t reach,
                list_t& list)
{
    const stratum::grid_rect_t me = unit.rect();
    system_t* battle = unit.owner;
    // A hostile unit passes if the focus, the player or a unit from the ordered walk is near and
    // not hidden. The focus is tested first and needs no battle.
    if (unit.hostile_side() != 0) {
        if (!unit_is_hidden(focus) && meets_grown(focus.rect(), me, reach))
            return true;
        bool near = false;
        if (battle) {
            if (const auto player = battle->get_player())
                near = !unit_is_hidden(*player) && meets_grown(player->rect(), me, reach);
            near = near || any_unit_near(battle->ordered_units, battle->walk_depth, me, reach,
                                         [](const unit::unit_t& u) { return !unit_is_hidden(u); });
        }
        if (near)
            return true;
        // With nobody near, a unit with hostile bit 0x02 may still go on, but just with its
        // commander skills. This narrows the caller's list, so the later steps see the reduced
        // set.
        if (unit.hostile_side() & 0x02) {
            std::erase_if(list, [](const data::skill_list_element_t& e) {
                const info::skillinf_t* s = entry_skill_row(e);
                return !s || !s->commander_skill();
            });
            return !list.empty();
        }
        return false;
    }
    // Past this point the unit is not hostile. Of these, a companion that is not following a warp
    // link is the one held to the distance test; the rest pass at once.
    if (is_warp_follow(link) || !(unit.friendly_side() & 0x02))
        return true;
    if (!battle)
        return false;
    // An enemy counts while it has at least 1 hp and is not exempt. In fixed mode even a hidden
    // one is enough, since the direction has already been settled by the caller or by the unit's
    // facing.
    for (const auto& [serial, u] : battle->units)
        if (u && u->hostile_side() != 0 && u->hp() >= 1.0 && !u->friend_exempt() &&
            (fixed_mode || !unit_is_hidden(*u)) && meets_grown(u->rect(), me, reach))
            return true;
    return false;
}

// The player, or a companion, not hidden and in sight or in the unit's room.
bool perceives_party(unit::npc_unit_t& unit)
{
    system_t* battle = unit.owner;
    if (!battle)
        return false;
    // Room and sight limit belong to the acting unit and are worked out once, then shared by the
    // tests of the player and of the walked units.
    const int32_t room = room_index_at(unit_floor(unit), {unit.x, unit.z});
    const unit::range_limit_t limit = unit.range_limit();
    const room_range_t sight{limit.value, limit.unlimited};
    auto seen = [&](const unit::unit_t& u) { return !unit_is_hidden(u) && in_range_or_same_room(unit, u, room, sight); };
    if (const auto player = battle->get_player(); player && seen(*player))
        return true;
    bool any = false;
    walk_units(battle->ordered_units, battle->walk_depth, [&](uint32_t, unit::unit_t& u) {
        any = any || seen(u);
        return any;
    });
    return any;
}

// The usage roll of a skill (p from its rate), drawn on the copy of rng[3].
bool usage_roll(unit::npc_unit_t& unit, ai_t& ai, const data::skill_list_element_t& e, xorshift64_t& copy3)
{
    const info::skillinf_t* s = entry_skill_row(e);
    // The entry's weight is a percentage, and each matching usage passive adds its side value
    // times its count. A weight of 30 and a bonus of 0.1 held twice give p = 0.5. An element
    // without an entry starts from 0.
    double p = e.entry ? e.entry->weight / 100.0 : 0.0;
    for (const auto& [record, count] : unit.collect_passives(info::passive::skill_usage_bonus))
        if (record->param == entry_skill_id(e))
            p += double(float(count) * passive_side_value(*record, 0));
    // The early-turn bonus is 0.25, capped at 0.75 without ever lowering a higher rate: 0.3
    // becomes 0.55, 0.6 becomes 0.75 and 0.9 stays 0.9.
    if ((unit.hostile_side() & 0x02) && unit.owner && unit.owner->turn_count <= 2 && unit.check_kind28() != 0 &&
        ai.rest_phase != 0)
        p = std::min(p + 0.25, std::max(0.75, p));
    if (s && unit.has_passive(info::passive::skill_preference) && !skill_aims_freely(*s)) {
        // The effect rows sort the skill into two classes that can both apply. Kind 2 sets mark_a
        // or mark_b by attack flag 0x02; kind 3 sets mark_b for quantity 2 and mark_a for quantity
        // 4. Below, mark_b reads param2, mark_a reads param3, and a skill with neither mark reads
        // param4.
        bool mark_a = false, mark_b = false;
        for (const info::skillinf_t* r : effect_records_of(*s)) {
            if (mark_a && mark_b)
                break;
            if (effect_kind(*r) == 2)
                ((r->attack_flags(0) & 0x02) ? mark_a : mark_b) = true;
            else if (effect_kind(*r) == 3 && r->amount_quantity() == 2)
                mark_b = true;
            else if (effect_kind(*r) == 3 && r->amount_quantity() == 4)
                mark_a = true;
        }
        uint32_t percent = 100;
        // Until a record applies, percent stays 100 and p is unchanged. The first one whose needed
        // passive is held, or that needs none, resets it to 0, after which the largest matching
        // value wins. Two records with param2 of 30 and 60 turn p = 0.5 of a mark_b skill into
        // 0.3.
        bool first = true;
        for (const auto& [record, count] : unit.collect_passives(info::passive::skill_preference)) {
            const int32_t needs = record->param;
            if (needs != 0 && !unit.has_passive_id(needs))
                continue;
            if (first) {
                percent = 0;
                first = false;
            }
            if (mark_b)
                percent = std::max(percent, uint32_t(record->param2));
            if (mark_a)
                percent = std::max(percent, uint32_t(record->param3));
            if (!mark_a && !mark_b)
                percent = std::max(percent, uint32_t(record->param4));
        }
        p = double(percent) * p / 100.0;
    }
    // Units without hostile bit 0x02 take a plain roll, as does any p that is already certain one
    // way or the other. The remaining rolls go through a choice memory kept in the controller, so
    // it outlasts this attempt although the generator is a copy.
    if (!(unit.hostile_side() & 0x02) || p <= 0.0 || p >= 1.0)
        return bernoulli_xorshift64(copy3, p);
    if (!ai.pick_memory)
        ai.pick_memory = std::make_shared<choice_memory_t>();
    return choose_weighted({{p, 1}, {1.0 - p, 0}}, 0, *ai.pick_memory, copy3) == 1;
}

// An opposing unit that is not excluded from searches stands in the unit's sight.
bool opponent_in_sight(const unit::unit_t& unit)
{
    offset_list_t view;
    unit_view_cells(view, unit);
    return find_first_targetable_unit(unit, 8, true, view) != nullptr;
}

} // namespace

void expand_skill_set(skill_entry_list_t& list, std::deque<info::master_entry_t>& added)
{
    const auto set = std::find_if(list.begin(), list.end(), [](const data::skill_list_element_t& e) {
        const info::skillinf_t* s = entry_skill_row(e);
        return s && skill_effect_kind(*s) == 40;
    });
    if (set == list.end())
        return;
    // Both are read before the erase, which invalidates the iterator set. The entry is copied by
    // value because its levels and weight are needed for each member.
    const info::skillinf_t& record = *entry_skill_row(*set);
    const info::master_entry_t entry = *set->entry;
    list.erase(set);
    for (size_t i = 0; i < 4; ++i) {
        const int32_t id = record.set_skill_id(i);
        // Both 0 and INT_MIN mark an unused slot, so a set may yield fewer than four skills, or
        // none.
        if (id == 0 || id == INT_MIN)
            continue;
        const float factor = record.set_skill_factor(i);
        // A set weight of 40 with a factor of 0.5 gives the member 20; with a factor that is not a
        // number the member keeps 40.
        const float rate = std::isnan(factor) ? entry.weight : entry.weight * factor;
        added.push_back({id, entry.from, entry.to, rate});
        list.push_back({&added.back(), 0, true});
    }
}

void swap_undirected_behind_free(skill_entry_list_t& list)
{
    // The list size stands for "no freely aimed skill seen yet", so an undirected skill ahead of
    // the first free one stays put.
    size_t remembered = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        const info::skillinf_t* s = entry_skill_row(list[i]);
        if (!s)
            continue;
        if (s->is_special()) {
            remembered = i;
        } else if (s->aims_nowhere() && remembered != list.size()) {
            // Take F as freely aimed, U and V as undirected, X as neither. From F U X V, the first
            // swap gives U F X V and the second U V X F. Moving remembered along with F is what
            // lets it trade places again.
            std::swap(list[remembered], list[i]);
            remembered = i;
        }
    }
}

namespace {

// One skill attempt of a computer-controlled unit: what every step reads.
struct skill_try_t {
    // The members are mostly references to the arguments and locals of try_skill_action, so a
    // skill_try_t must not outlive that call. fixed_mode is true when either fixed or
    // direction_given is.
    act::order_list_t& orders;
    std::shared_ptr<act::action_t>& action_order;
    unit::npc_unit_t& unit;
    unit::unit_t& focus_unit;
    ai_t& ai;
    system_t* battle;
    int32_t mode;
    warpable_t& link;
    bool fixed;
    const evaluation_options_t& options;
    bool confused;
    bool direction_given;
    bool fixed_mode;
};

// Skill swap passives: skills swapped in and out; the added records keep their addresses while more
// are added.
void apply_skill_swaps(const skill_try_t& t, list_t& list, std::deque<info::master_entry_t>& added)
{
    // Runs in parallel with added, index by index, which holds just because added is still empty
    // when this function is called. It therefore has to run before expand_skill_set, which appends
    // to the same deque.
    std::vector<bool> added_enabled;
    t.unit.any_passive(info::passive::skill_swap, [&](const info::passiveinf_t& r) {
        auto set = [](int32_t id) { return id != 0 && id != INT_MIN; };
        const int32_t subject = r.param, remove_id = r.param2, add_id = r.param3;
        // The condition is stored as a float; adding 0.1 before truncation keeps a value such as
        // 1.99 from dropping to 1. Condition 0 applies unconditionally, and values outside 0 to 3
        // do not apply.
        const int c = int(passive_side_value(r, 1) + 0.1f);
        bool applies = c == 0;
        // Condition 1 asks for a type of floor: the floor information's type byte against the
        // subject's low byte.
        if (c == 1)
            applies = t.battle && floor_row_type(t.battle->floor_info.number_and_type) == (subject & 0xFF);
        if (c == 2 || c == 3) {
            bool living = false;
            if (t.battle)
                for (const auto& [serial, u] : t.battle->units)
                    living = living || (u && u->hp() >= 1.0 && u->data_id() == subject);
            // Condition 2 wants a living unit with the subject's data id, condition 3 wants none.
            // Without a battle nobody counts as living, so condition 3 holds.
            applies = c == 2 ? living : !living;
        }
        if (!applies)
            return false;
        if (set(add_id)) {
            bool enabled = true;
            if (set(remove_id)) {
                // A replacement inherits the state of what it replaces: it is enabled if some
                // removed entry was. If remove_id is set but absent from the list, the new skill
                // still joins, though disabled.
                enabled = false;
                for (const data::skill_list_element_t& e : list)
                    if (entry_skill_id(e) == remove_id)
                        enabled = enabled || e.enabled;
                drop_skill_id(list, remove_id);
            }
            // One value packs both levels, the lower one in the low 16 bits: 0x00050002 means from
            // 2 to 5.
            const int32_t levels = r.param4;
            added.push_back({add_id, int16_t(levels & 0xFFFF), int16_t(uint32_t(levels) >> 16), passive_side_value(r, 0)});
            added_enabled.push_back(enabled);
        } else if (set(remove_id)) {
            drop_skill_id(list, remove_id);
        }
        return false;
    });
    // The new skills join after the walk over the passives, so a swap cannot remove a skill that
    // another swap has just added.
    for (size_t i = 0; i < added.size(); ++i)
        list.push_back({&added[i], 0, bool(added_enabled[i])});
}

// On the first turns a skill may be forced; its id, or 0.
int32_t opening_skill_of(const skill_try_t& t, list_t& list)
{
    if (!t.battle || t.battle->turn_count > 1 || !t.unit.has_passive(info::passive::opening_skill))
        return 0;
    // This is a separate copy of rng[3]. The draws made here do not shift the usage rolls, which
    // later start from the same state.
    xorshift64_t draws = t.ai.rng[3];
    for (const auto& [record, count] : t.unit.collect_passives(info::passive::opening_skill)) {
        const int32_t id = record->param;
        // The list is searched before the roll, so a record whose skill the unit lacks consumes no
        // draw. The first success wins, which makes the order of the passives matter.
        if (id != 0 && find_skill_id(list, id) != list.end() && bernoulli_xorshift64(draws, passive_side_value(*record, 0)))
            return id;
    }
    return 0;
}

// The skills a companion may not choose, those the passives bar and those of the other mode.
void drop_barred_skills(const skill_try_t& t, list_t& list)
{
    if ((t.unit.friendly_side() & 0x02) && t.unit.has_passive(info::passive::forbidden_skills)) {
        std::set<int32_t> ids;
        t.unit.any_passive(info::passive::forbidden_skills, insert_param_visitor(ids));
        remove_listed_skills(list, ids);
    }
    filter_candidates_by_passives(t.unit, list);
    if (t.mode != 0)
        std::erase_if(list, [&](const data::skill_list_element_t& e) {
            const info::skillinf_t* s = entry_skill_row(e);
            return s && s->barred_in_mode(t.mode);
        });
    hold_back_attacks(t.unit, t.focus_unit, list);
}

} // namespace

void hold_back_attacks(const unit::unit_t& unit, const unit::unit_t& focus, skill_entry_list_t& list)
{
    if (!(unit.friendly_side() & 0x02))
        return;
    // The cast yields null for a focus other than the player, and the list is then left alone, as
    // it is when no hits are recorded.
    const auto* player = dynamic_cast<const unit::player_unit_t*>(&focus);
    if (!player || player->action_hits.empty())
        return;
    keep_non_attacks(list);
}

namespace {

// Step A: the link, the list and its filters.
list_t candidate_skills(const skill_try_t& t, std::deque<info::master_entry_t>& added, int32_t& forced_skill)
{
    // Taken by value: the filters and erasures of this attempt must not touch the unit's own list.
    list_t list = t.unit.skill_list().entries;
    if (is_warp_follow(t.link))
        filter_link_skills(list);
    if (t.fixed || (t.direction_given && t.options.undirected_only))
        keep_rows_with_flags(list);
    // Swapped-in skills arrive after the link filter above and so have not passed it;
    // order_candidates applies that filter again for them and for the members of a set. The
    // opening skill is looked up after the swaps so that a swapped-in skill can be forced too.
    apply_skill_swaps(t, list, added);
    forced_skill = opening_skill_of(t, list);
    drop_barred_skills(t, list);
    return list;
}

// Step D, the list: the set expansion, the random order, the preferences and the forgetting of
// the last skill.
void order_candidates(const skill_try_t& t, list_t& list, std::deque<info::master_entry_t>& added,
                      xorshift64_t& copy2, int32_t min_skills)
{
    unit::npc_unit_t& unit = t.unit;
    ai_t& ai = t.ai;
    if (data_says(unit, &info::unitinf_t::uses_skill_sets))
        expand_skill_set(list, added);
    // Has to follow the expansion, which adds ids straight from the set record. The steps below
    // dereference the skill rows without a null check and rely on unknown skills being gone.
    keep_known_skills(list);
    if (is_warp_follow(t.link))
        filter_link_skills(list);
    // Reads the generator's state without drawing from it. Of the four values, 0 keeps the order,
    // 2 reverses it, and 1 and 3 shuffle it.
    const uint32_t order = copy2.hi & 3u;
    if (order == 2) {
        std::reverse(list.begin(), list.end());
    } else if (order == 1 || order == 3) {
        for (uint32_t i = 1; i < list.size(); ++i) {
            const uint32_t j = xorshift64_below(copy2, i + 1);
            if (j != i)
                std::swap(list[i], list[j]);
        }
    }
    // True means the last skill's memory is not rolled away further down. A skill preference
    // passive allows that roll, and hostile bit 0x02 forbids it again.
    bool no_forget_roll = true;
    if (unit.has_passive(info::passive::skill_preference)) {
        no_forget_roll = false;
        // Moves the special skills to the back; the stable partition preserves the random order
        // within both groups.
        std::stable_partition(list.begin(), list.end(), [](const data::skill_list_element_t& e) {
            return !entry_skill_row(e)->is_special();
        });
    }
    if (data_says(unit, &info::unitinf_t::swaps_undirected_skills) && list.size() >= 2)
        swap_undirected_behind_free(list);
    if (unit.hostile_side() & 0x02) {
        no_forget_roll = true;
        partition_usable(list);
    }
    // Skills without a positive weight are dropped unless they are special. A min_skills of 2
    // keeps them, and they then also count towards the size test below.
    if (min_skills != 2)
        std::erase_if(list, [](const data::skill_list_element_t& e) {
            return e.entry->weight <= 0.0f && !entry_skill_row(e)->is_special();
        });
    // Avoids repeating the last skill, provided the list is long enough: with min_skills = 2, a
    // list of one entry keeps it. Where the roll is allowed, one time in five the memory is
    // cleared, so the skill is not held back in the next attempt.
    if (int32_t(list.size()) >= min_skills && ai.last_skill_id != 0) {
        drop_skill_id(list, ai.last_skill_id);
        if (!no_forget_roll && bernoulli_xorshift64(copy2, 0.2))
            ai.last_skill_id = 0;
    }
}

// Step D, the directions to try, in order.
std::vector<int32_t> candidate_directions(const skill_try_t& t, xorshift64_t& copy2, bool& facing_first)
{
    // The cases go from most to least binding: a link's facing beats a given direction, which
    // beats the unit's own facing. The first three return a single direction and draw nothing from
    // copy2.
    facing_first = false;
    if (is_warp_follow(t.link))
        return {t.link.second.facing};
    if (t.direction_given)
        return {t.options.direction};
    if (t.fixed)
        return {t.unit.dir};
    std::vector<int> shuffled = {0, 1, 2, 3, 4, 5, 6, 7};
    shuffle_ints_xorshift64(copy2, shuffled);
    std::vector<int32_t> directions(shuffled.begin(), shuffled.end());
    // A friendly unit tries its present facing first. With dir 1, an order starting 3, 6, 1
    // becomes 1, 6, 3 and the rest stays as shuffled. Otherwise the order is left as it is and the
    // preference for the facing is passed on as a flag, unless the unit is confused.
    if (t.unit.friendly_side() != 0) {
        const auto it = std::find(directions.begin(), directions.end(), t.unit.dir);
        if (it != directions.end() && it != directions.begin())
            std::iter_swap(directions.begin(), it);
    } else {
        facing_first = !t.confused;
    }
    return directions;
}

// Step E, the next skill to evaluate: none when the usage roll dropped one (try again), the
// list's end when nothing is left to try.
std::optional<entry_iterator> pick_candidate(const skill_try_t& t, list_t& list, int32_t forced_skill,
                                             xorshift64_t& copy3)
{
    unit::npc_unit_t& unit = t.unit;
    entry_iterator first = list.end();
    // Each search runs only if the one before found nothing, so these steps form a ranking.
    if (unit.hostile_side() & 0x02)
        first = find_first_row_bit0_78(list);
    if (first == list.end()) {
        if (t.fixed_mode) {
            first = find_first_plain_attack(list);
        } else {
            first = find_first_flag4(list);
            if (first == list.end())
                first = find_first_flag5(list);
        }
    }
    if (first != list.end()) {
        const info::skillinf_t* s = entry_skill_row(*first);
        // A forced opening skill, and a commander skill of a unit with hostile bit 0x02, skip the
        // usage roll and draw nothing from copy3.
        const bool sure = entry_skill_id(*first) == forced_skill || ((unit.hostile_side() & 0x02) && s->commander_skill());
        if (!sure && !usage_roll(unit, t.ai, *first, copy3)) {
            // Erasing invalidates iterators into the list, hence the empty result: the caller must
            // check whether the list is now empty and search afresh.
            list.erase(first);
            return std::nullopt;
        }
        // A skill kept for when no opponent is in sight gives way while one is.
        if (!t.fixed_mode && s->held_while_opponent_seen() && opponent_in_sight(unit))
            first = list.end();
    }
    // Reached when nothing ranked above was found or when the found skill gave way. A skill picked
    // here is used without a usage roll.
    if (first == list.end())
        first = find_first_flag5_special(list);
    return first;
}

// Whether the unit may use the chosen skill here.
bool skill_acceptable(const skill_try_t& t, const info::skillinf_t* skill)
{
    // Acceptance outright skips the link, permission and fixed-mode checks, but a missing skill
    // row is refused in either case. Fixed mode otherwise admits just skills of effect kind 2.
    const bool accepted_outright =
        data_says(t.unit, &info::unitinf_t::chooses_skills_freely) || ((t.unit.hostile_side() & 0x02) && skill && skill->commander_skill());
    return skill && (accepted_outright || (link_allows_skill(t.link, *skill) && unit_can_use_skill(t.unit, *skill) &&
                                           !(t.fixed_mode && skill_effect_kind(*skill) != 2)));
}

// The callback over the action's entries: a target memory that the action missed is dropped, and
// an action on the unit alone is remembered as its own.
std::function<void(std::vector<act::subject_t*>&)> entries_watch(const skill_try_t& t, bool track)
{
    unit::npc_unit_t& unit = t.unit;
    ai_t& ai = t.ai;
    system_t* battle = t.battle;
    const bool fixed = t.fixed;
    // The callback captures unit and ai directly instead of t, and copies the plain values. When
    // tracking, the remembered cell survives if its point lies inside the rectangle of some
    // subject still found in the battle; the right and bottom edges are exclusive.
    return [&unit, &ai, battle, track, fixed](std::vector<act::subject_t*>& subjects) {
        if (track) {
            const stratum::grid_point_t p = planned_cell_point(unit, ai.pending_aim.cell);
            bool inside = false;
            for (const act::subject_t* s : subjects) {
                const auto it = battle ? battle->units.find(s->unit) : decltype(battle->units.end()){};
                if (battle && it != battle->units.end() && it->second) {
                    const stratum::grid_rect_t r = it->second->rect();
                    inside = inside || (p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1);
                }
            }
            if (!inside)
                ai.pending_aim.reset();
        }
        // The test also holds for an empty list of subjects, so an action with no entries is
        // recorded as the unit's own as well.
        if (fixed && std::all_of(subjects.begin(), subjects.end(), [&](const act::subject_t* s) {
                return s->unit == uint32_t(unit.serial);
            }))
            ai.self_action_turn = battle ? battle->turn_count : 0;
    };
}

// Step F: the action of the evaluated skill and its follow-ups; 0 when it did not run.
int32_t run_skill_action(const skill_try_t& t, const info::skillinf_t& skill, const skill_evaluation_t& found,
                         const std::shared_ptr<warping_t>& warp, std::shared_ptr<void>* pending_reset)
{
    unit::npc_unit_t& unit = t.unit;
    ai_t& ai = t.ai;
    // Happens before the pipeline runs, so the caller's pending object is released even if the
    // action then yields 0.
    if (pending_reset)
        pending_reset->reset();
    // Must be worked out before the next line overwrites the facing, because the pipeline is told
    // whether the unit turned.
    const bool turned = unit.dir != found.direction;
    unit.dir = found.direction;
    const auto target_it = found.main_targets.find(found.direction);
    const std::shared_ptr<unit::unit_t> main_target =
        target_it != found.main_targets.end() ? target_it->second.lock() : nullptr;
    action_context_t context = action_context_init(&skill, 0, main_target, 0);
    const info::skillinf_t* follow = skill.has_follow_up() ? next_follow_up_skill(unit, skill) : nullptr;
    // final_run belongs to the last action of the chain. With follow-ups A and B, the main skill
    // runs without it, A runs without it and B carries it.
    uint8_t flags = announce | (follow ? 0 : final_run);
    run_options_t run;
    run.commit_empty = (skill.commits_empty() || t.fixed_mode) ? 1 : 0;
    run.user_mark = t.mode == 2 ? 1 : 0;
    run.fixed_target = found.fixed_target;
    run.warping = warp;
    run.require_mode = found.requires_ids ? 1 : -1;
    run.exclude_mode = found.excludes_ids ? 1 : -1;
    // The remembered target is watched only when the caller gave a direction and asked to keep the
    // memory; with clear_target_memory set it is reset below anyway.
    const bool track =
        t.direction_given && t.options.track_target && !t.options.clear_target_memory && ai.pending_aim.is_set();
    if (track || t.fixed)
        run.on_entries = entries_watch(t, track);
    const int32_t result = run_action(t.orders, t.action_order, unit, turned, context, nullptr, flags, run);
    if (result == 0)
        return 0;
    if (t.options.clear_target_memory)
        ai.pending_aim.reset();
    // The value stored here is what order_candidates holds back next time. Storing 0 lets the
    // skill be chosen again at once, which covers freely aimed skills and, for units without
    // hostile bit 0x02, those aimed at foes. Follow-ups are not remembered.
    const bool forget = skill_aims_freely(skill) || skill.forgotten_after_use() ||
                        (!(unit.hostile_side() & 0x02) && skill.aims_at_foes());
    ai.last_skill_id = forget ? 0 : skill.id;
    // The hp test stops the chain when the unit has fallen during its own action. The next
    // follow-up is fetched before the current one runs, since the flags depend on whether another
    // comes after it.
    while (follow && unit.hp() >= 1.0) {
        const info::skillinf_t* current = follow;
        follow = next_follow_up_skill(unit, *current);
        action_context_t next = action_context_init(current, 0, nullptr, 0);
        const action_modifiers_t modifiers = pre_roll(unit, next);
        const uint8_t next_flags = follow ? 0 : final_run;
        run_options_t again;
        again.commit_empty = current->commits_empty() ? 1 : 0;
        again.fixed_target = found.fixed_target;
        // A fresh pointer for each follow-up leaves the caller's action_order referring to the
        // main action. The results of follow-ups are not looked at.
        std::shared_ptr<act::action_t> next_order;
        run_action(t.orders, next_order, unit, false, next, &modifiers, next_flags, again);
    }
    // One step each, however many draws the search made on its copies.
    ai.rng[2].discard(1);
    ai.rng[3].discard(1);
    return result;
}

} // namespace

int32_t try_skill_action(act::order_list_t& orders, std::shared_ptr<act::action_t>& action_order,
                         unit::npc_unit_t& unit, unit::unit_t& focus_unit, int32_t mode, warpable_t& link, bool fixed,
                         std::shared_ptr<void>* pending_reset, int32_t min_skills, evaluation_options_t options)
{
    // Step A: the link, the list and its filters.
    if (!link.any_skill && !link_allows_action(link, unit))
        return 0;
    const std::shared_ptr<warping_t> warp = warp_object(link);
    const bool direction_given = options.direction != -1;
    const skill_try_t t{orders,
                        action_order,
                        unit,
                        focus_unit,
                        get_ai(unit),
                        unit.owner,
                        mode,
                        link,
                        fixed,
                        options,
                        unit.has_passive(info::passive::confusion),
                        direction_given,
                        fixed || direction_given};
    // Read from the unit's own list, not from the filtered copy. A reach of 0x7FFFFFFF skips the
    // reach gate, as does a forced opening skill.
    const int32_t reach = unit.skill_list().reach;
    // Declared before list so that it is destroyed after it; list elements hold pointers to these
    // records.
    std::deque<info::master_entry_t> added;
    int32_t forced_skill = 0;
    list_t list = candidate_skills(t, added, forced_skill);

    // Step B: somebody within reach.
    if (!data_says(unit, &info::unitinf_t::chooses_skills_freely) && reach < 0x7FFFFFFF && forced_skill == 0 &&
        !reach_gate(unit, focus_unit, link, t.fixed_mode, reach, list))
        return 0;

    // Step C: an ordinary enemy with a skill that needs a target acts only while it perceives the
    // party.
    if (unit.hostile_side() != 0 && !(unit.hostile_side() & 0x02) && !data_says(unit, &info::unitinf_t::chooses_skills_freely) &&
        forced_skill == 0 && find_first_non_neutral(list, unit) != list.end() && !perceives_party(unit))
        return 0;

    // Step D: the draws, the order and the directions.
    xorshift64_t copy2 = t.ai.rng[2];
    // copy2 serves the order, the directions and the evaluation in that sequence, while copy3
    // serves the usage rolls. Adding or moving a draw changes the later choices made from the same
    // copy.
    xorshift64_t copy3 = t.ai.rng[3];
    order_candidates(t, list, added, copy2, min_skills);
    bool facing_first = false;
    const std::vector<int32_t> directions = candidate_directions(t, copy2, facing_first);

    // Step E: the skills in turn.
    effect_memos_t memos;
    // Each pass either returns or removes one entry, so the loop ends. A new branch that continues
    // without erasing would break that.
    while (!list.empty()) {
        const std::optional<entry_iterator> picked = pick_candidate(t, list, forced_skill, copy3);
        if (!picked)
            continue;
        const entry_iterator first = *picked;
        if (first == list.end())
            return 0;
        // A copy, so that the entry pointer can identify the skill after the run without relying
        // on the iterator.
        const data::skill_list_element_t chosen = *first;
        const info::skillinf_t* skill = entry_skill_row(chosen);
        if (!skill_acceptable(t, skill)) {
            list.erase(first);
            continue;
        }
        skill_evaluation_input_t in;
        in.unit = &unit;
        in.skill = skill;
        in.focus_unit = &focus_unit;
        in.link = &link;
        in.confused = t.confused;
        in.fixed_mode = t.fixed_mode;
        in.direction_given = direction_given;
        in.direction = options.direction;
        in.facing_first = facing_first;
        in.directions = directions;
        in.copy2 = &copy2;
        // The same memos go to the evaluation of each skill in this attempt and are discarded with
        // it.
        in.memos = &memos;
        const skill_evaluation_t found = evaluate_skill_targets(in);
        if (found.direction == -1) {
            list.erase(first);
            continue;
        }

        // Step F: the action.
        if (const int32_t result = run_skill_action(t, *skill, found, warp, pending_reset); result != 0)
            return result;
        // Reached when the pipeline returned 0. The entry is still present, because neither the
        // evaluation nor the action is handed the list, and removing it lets the next skill have
        // its turn.
        list.erase(std::find_if(list.begin(), list.end(), [&](const data::skill_list_element_t& e) {
            return e.entry == chosen.entry;
        }));
    }
    return 0;
}

} // namespace tovel::battle::logic
