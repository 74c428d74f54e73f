/*
 * Thins the deciders' skill lists in place and answers searches over units and target areas. An
 * entry is mostly judged through entry_skill_row, which yields just the first btSkill row of its
 * skill id; skill_has_row_of_kind looks at the whole run of rows. Bans from a unit's passives are
 * first gathered into two id sets and then taken out of the list by filter_candidates_by_passives.
 * Erasing can invalidate iterators that a find function returned earlier, so searches belong after
 * the last filter.
 */
#include "battle/logic/candidate_filters.h"

#include <algorithm>

#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/unit_passive_visitors.h"
#include "battle/logic/unit_walks.h"
#include "battle/logic/view_cells.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/battle_record.h"

namespace tovel::battle::logic {

namespace {

// The row of an entry with a non-zero id.
const info::skillinf_t* named_row(const data::skill_list_element_t& e)
{
    // An id of 0 yields no row without asking the table, so searches built on find_row pass over
    // such entries.
    return entry_skill_id(e) != 0 ? entry_skill_row(e) : nullptr;
}

template <typename Test>
entry_iterator find_row(skill_entry_list_t& list, Test test)
{
    return std::find_if(list.begin(), list.end(), [&](const data::skill_list_element_t& e) {
        const info::skillinf_t* s = named_row(e);
        return s && test(*s);
    });
}

template <typename Test>
void keep_rows(skill_entry_list_t& list, Test test)
{
    // Entries without a row go as well, whatever the test says.
    std::erase_if(list, [&](const data::skill_list_element_t& e) {
        const info::skillinf_t* s = entry_skill_row(e);
        return !s || !test(*s);
    });
}

} // namespace

int32_t entry_skill_id(const data::skill_list_element_t& e)
{
    return e.entry ? e.entry->skill_id : 0;
}

const info::skillinf_t* entry_skill_row(const data::skill_list_element_t& e)
{
    return e.entry ? tables::btSkill.find(e.entry->skill_id) : nullptr;
}

bool skill_has_row_of_kind(int32_t skill_id, int32_t kind)
{
    // The kind asked for may sit behind the first row, where entry_skill_row would miss it. An
    // unknown id gives an empty range and so false.
    const auto [first, last] = tables::btSkill.equal_range(skill_id);
    for (const info::skillinf_t* s = first; s != last; ++s)
        if (skill_effect_kind(*s) == kind)
            return true;
    return false;
}

void keep_rows_with_flags(skill_entry_list_t& list)
{
    keep_rows(list, [](const info::skillinf_t& s) { return skill_aims_freely(s); });
}

void keep_non_attacks(skill_entry_list_t& list)
{
    // Unlike with keep_rows, an entry whose id has no btSkill row stays. One with kind 2 in any of
    // its rows goes, even if its first row is of another kind.
    std::erase_if(list, [](const data::skill_list_element_t& e) {
        return !e.entry || skill_has_row_of_kind(e.entry->skill_id, 2);
    });
}

void keep_known_skills(skill_entry_list_t& list)
{
    keep_rows(list, [](const info::skillinf_t&) { return true; });
}

void partition_usable(skill_entry_list_t& list)
{
    // A missing row does not count against an entry: with weight 100 and no row it is usable, with
    // weight 99.5 it is not, and a special row puts even weight 150 in the rear part.
    auto usable = [](const data::skill_list_element_t& e) {
        const info::skillinf_t* s = entry_skill_row(e);
        return e.entry && e.entry->weight >= 100.0f && !(s && s->is_special());
    };
    std::partition(list.begin(), list.end(), usable);
}

void drop_skill_id(skill_entry_list_t& list, int32_t skill_id)
{
    std::erase_if(list, [&](const data::skill_list_element_t& e) { return entry_skill_id(e) == skill_id; });
}

void remove_listed_skills(skill_entry_list_t& list, const std::set<int32_t>& ids)
{
    if (!ids.empty())
        std::erase_if(list, [&](const data::skill_list_element_t& e) { return ids.count(entry_skill_id(e)) != 0; });
}

entry_iterator find_first_row_bit0_78(skill_entry_list_t& list)
{
    return std::find_if(list.begin(), list.end(), [](const data::skill_list_element_t& e) {
        const info::skillinf_t* s = entry_skill_row(e);
        return s && s->commander_skill();
    });
}

entry_iterator find_first_plain_attack(skill_entry_list_t& list)
{
    // Only the first row is tested, so a skill that attacks in a later row is not found here,
    // though keep_non_attacks would drop it.
    return find_row(list, [](const info::skillinf_t& s) {
        return s.aims_at_foes() && !skill_aims_freely(s) && skill_effect_kind(s) == 2;
    });
}

entry_iterator find_first_flag4(skill_entry_list_t& list)
{
    return find_row(list, [](const info::skillinf_t& s) { return s.aims_at_allies() && !skill_aims_freely(s); });
}

entry_iterator find_first_flag5(skill_entry_list_t& list)
{
    return find_row(list, [](const info::skillinf_t& s) { return s.aims_at_foes() && !skill_aims_freely(s); });
}

entry_iterator find_first_flag5_special(skill_entry_list_t& list)
{
    return find_row(list, [](const info::skillinf_t& s) { return s.aims_at_foes() && skill_aims_freely(s); });
}

entry_iterator find_first_non_neutral(skill_entry_list_t& list, const unit::unit_t& unit)
{
    return std::find_if(list.begin(), list.end(), [&](const data::skill_list_element_t& e) {
        const info::skillinf_t* s = entry_skill_row(e);
        if (!s)
            return false;
        // A row can defer to the unit with range_view_request; the same list may then give two
        // units different answers.
        uint32_t id = uint32_t(s->linked_id);
        if (id == range_view_request)
            id = unit_view_request(unit).id;
        return id != 0x22000001u;
    });
}

entry_iterator find_skill_id(skill_entry_list_t& list, int32_t skill_id)
{
    return std::find_if(list.begin(), list.end(),
                        [&](const data::skill_list_element_t& e) { return entry_skill_id(e) == skill_id; });
}

passive_bans_t gather_passive_bans(unit::unit_t& unit)
{
    passive_bans_t bans;
    unit.any_passive(info::passive::condition_skill_ban, condition_ban_visitor(unit, bans.always, bans.used));
    // Units without this side bit are subject to the condition_skill_ban passives alone.
    if (unit.hostile_side() & 0x02) {
        const double ratio = unit.hp() / unit.max_hp();
        unit.any_passive(info::passive::hp_skill_ban, ratio_visitor(ratio, bans.always));
        const std::map<int32_t, data::choice_pair_t>& plans = data::battle_record().choices;
        unit.any_passive(info::passive::plan_skill_ban, [&](const info::passiveinf_t& r) {
            // param3 turns the test round: at 0 the skill in param is banned once choice param2 is
            // recorded, otherwise as long as it is not. With param2 7, param3 1 and no choice 7 on
            // record, param is banned.
            const bool found = plans.count(r.param2) != 0;
            if (r.param3 != 0 ? !found : found)
                bans.always.insert(r.param);
            // False keeps the visit going, so that further records of this kind are tested too.
            return false;
        });
        unit.any_passive(info::passive::condition_skill_gate, condition_gate_visitor(unit, bans.always));
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit)) {
            unit.any_passive(info::passive::chance_skill_ban,
                             chance_ban_visitor(unit, get_ai(*npc), bans.always, bans.used));
        }
    }
    return bans;
}

void filter_candidates_by_passives(unit::unit_t& unit, skill_entry_list_t& list)
{
    const passive_bans_t bans = gather_passive_bans(unit);
    remove_listed_skills(list, bans.always);
    // The once-a-turn bans: an NPC's only for the skills its controller used this turn.
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
    // Without a controller there is no record of used skills, so the filter gets mode 0 and a null
    // view; an NPC gets mode 1.
    ai_t* ai = npc ? &get_ai(*npc) : nullptr;
    // The view points at the controller's own fields, so tracking switched on through it outlasts
    // this call.
    const candidate_filter_controller_t view{ai ? &ai->used_skills_tracked : nullptr, ai ? &ai->used_skills : nullptr};
    filter_by_listed_ids(list, bans.used, ai ? 1 : 0, ai ? &view : nullptr, entry_skill_id);
}

void filter_candidates_by_unit_ids(std::vector<unit_candidate_t>& candidates, unit::unit_t& acting,
                                   const std::set<int32_t>& ids, int mode)
{
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&acting);
    // A mode needs a controller to ask, so for a unit without one any mode falls back to 0.
    if (mode == 0 || !npc) {
        filter_candidates_by_unit_ids(candidates, ids, 0, nullptr);
        return;
    }
    ai_t& ai = get_ai(*npc);
    const candidate_filter_controller_t view{&ai.used_skills_tracked, &ai.used_skills};
    filter_candidates_by_unit_ids(candidates, ids, mode, &view);
}

bool area_unit_live(const std::shared_ptr<unit::unit_t>& u)
{
    return u && !unit_record_marked(*u);
}

namespace {

bool has_live_unit(const target_area_t& a)
{
    return std::any_of(a.units.begin(), a.units.end(), area_unit_live);
}

} // namespace

std::vector<target_area_t>::const_iterator largest_target_area(const std::vector<target_area_t>& areas)
{
    // With no areas, best is end and the loop never dereferences it. The strict comparison leaves
    // ties to the earlier area: sizes 2, 5, 5 give the second. Null and inert units count towards
    // the size.
    auto best = areas.begin();
    for (auto it = areas.begin(); it != areas.end(); ++it)
        if (it->units.size() > best->units.size())
            best = it;
    return best;
}

std::vector<target_area_t>::const_iterator first_area_without_live_unit(const std::vector<target_area_t>& areas)
{
    // An area with no units at all also qualifies, because any_of is false on an empty list.
    return std::find_if(areas.begin(), areas.end(), [](const target_area_t& a) { return !has_live_unit(a); });
}

std::vector<target_area_t>::const_iterator first_area_with_live_unit(const std::vector<target_area_t>& areas)
{
    return std::find_if(areas.begin(), areas.end(), has_live_unit);
}

void keep_areas_with_live_unit(std::vector<target_area_t>& areas)
{
    std::erase_if(areas, [](const target_area_t& a) { return !has_live_unit(a); });
}

std::vector<std::unique_ptr<action_t>>::const_iterator
first_effect_reaching_any_source(const std::vector<std::unique_ptr<action_t>>& effects)
{
    return std::find_if(effects.begin(), effects.end(),
                        [](const std::unique_ptr<action_t>& e) { return !e->effect->stopped_by_unaffectable_source(); });
}

void group_units_by_room(unit_map_t<unit::unit_t>& units, int32_t& depth, const unit::unit_t& viewer, int32_t room,
                         room_range_t range, const std::function<bool(const unit::unit_t&)>& accept,
                         units_by_room_t& out)
{
    // Rooms are looked up on the viewer's floor, and the multimap keeps units of one room in walk
    // order. Returning false makes the walk go through all units.
    walk_units(units, depth, [&](uint32_t, unit::unit_t& u) {
        if (accept(u) && in_range_or_same_room(viewer, u, room, range))
            out.emplace(room_index_at(unit_floor(viewer), {u.x, u.z}),
                        std::static_pointer_cast<unit::unit_t>(u.shared_from_this()));
        return false;
    });
}

bool any_unit_near(unit_map_t<unit::unit_t>& units, int32_t& depth, const stratum::grid_rect_t& reference, int64_t r,
                   const std::function<bool(const unit::unit_t&)>& accept)
{
    const stratum::grid_rect_t& b = reference;
    return walk_units(units, depth, [&](uint32_t, unit::unit_t& u) {
        if (!accept(u))
            return false;
        // With r = 2 and a reference from x 10 to 12, a unit with x0 13 passes on that side (13 <
        // 14) and one with x0 14 does not; on the other side x1 9 passes (8 < 9) and x1 8 does
        // not.
        const stratum::grid_rect_t a = u.rect();
        return a.x0 < b.x1 + r && b.x0 - r < a.x1 && a.y0 < b.y1 + r && b.y0 - r < a.y1;
    });
}

bool any_unit_in_range(unit_map_t<unit::unit_t>& units, int32_t& depth, const unit::unit_t& viewer, int32_t room,
                       room_range_t range, const std::function<bool(const unit::unit_t&)>& accept)
{
    return walk_units(units, depth,
                      [&](uint32_t, unit::unit_t& u) { return accept(u) && in_range_or_same_room(viewer, u, room, range); });
}

void collect_other_units(system_t& battle, const unit::unit_t& unit, std::vector<std::shared_ptr<unit::unit_t>>& out)
{
    // HP is not looked at, so fallen units are collected as well.
    for (const auto& [serial, u] : battle.units)
        if (u && u.get() != &unit)
            out.push_back(u);
}

bool collect_units_in_view(system_t& battle, const unit::unit_t& viewer,
                           std::vector<std::shared_ptr<unit::unit_t>>& out)
{
    // The viewer's cells are worked out once, ahead of the loop, and serve for all units tested.
    offset_list_t view;
    unit_view_cells(view, viewer);
    bool any = false;
    for (const auto& [serial, u] : battle.units)
        if (u && u.get() != &viewer && unit_alive(*u) && target_relation_ok(viewer, *u, 2) &&
            rect_in_view(viewer, unit_rect(*u), true, view)) {
            out.push_back(u);
            any = true;
        }
    return any;
}

void collect_living_unit_ids(system_t& battle, std::vector<int32_t>& out)
{
    // Two units with the same data id add it twice. An HP of 0.5 counts as fallen.
    for (const auto& [serial, u] : battle.units)
        if (u && u->hp() >= 1.0)
            out.push_back(u->data_id());
}

} // namespace tovel::battle::logic
