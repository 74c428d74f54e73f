/*
 * Decides whether a unit may act and whether it may use one record, in layers that stop at the
 * first refusal. A reason code for not acting comes first, then the union of the unit's seal
 * masks, then the record's own conditions, and costs last. unit_can_use_skill joins the first
 * three, and the player and DP tests call it before they look at costs. The results are plain
 * answers: nothing is paid here, so a caller that goes on to act must charge the costs itself.
 */
#include "battle/logic/permissions.h"

#include <algorithm>
#include <cmath>

#include "battle/logic/battle_walks.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/deviltry.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/info_rules.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t condition_bound_a = 0x24000002;
constexpr int32_t condition_bound_b = 0x24000004;
constexpr int32_t condition_no_dp_skills = 0x24000028;
constexpr int32_t effect_summon_absent = 71;
constexpr int32_t effect_call_bound = 75;

// Whether an item use's item passes a category test; an id that is not a unit record does not.
bool item_in_category(const info::skillinf_t& record, bool (*category)(const info::unitinf_t&))
{
    const info::unitinf_t* item = tables::btUnit.find(record.id);
    return item && category(*item);
}

bool has_effect_record_of_kind(const info::skillinf_t& record, int32_t kind)
{
    // One id can own several rows, so the whole range is searched; an id without rows gives an
    // empty range and false.
    const auto [first, last] = tables::btSkill.equal_range(record.id);
    for (const info::skillinf_t* r = first; r != last; ++r)
        if (skill_effect_kind(*r) == kind)
            return true;
    return false;
}

bool offensive(const info::skillinf_t& record)
{
    return data::entry_kind_check(record);
}

} // namespace

uint32_t unit_seal_mask(const unit::unit_t& u)
{
    int32_t mask = 0;
    u.any_passive(info::passive::seal, mask_or_visitor(mask));
    return uint32_t(mask);
}

int unit_inaction_reason(const unit::unit_t& u)
{
    if (u.is_blocked())
        return 1;
    if (u.hostile_side() != 0 && u.owner && u.owner->battle_state.spawn_block)
        return 6;
    // The two conditions alone block nothing: codes 2 to 5 need the condition_block passive, and
    // the conditions only choose among them.
    if (!u.has_passive(info::passive::condition_block))
        return 0;
    const bool b = u.has_passive_id(condition_bound_b), a = u.has_passive_id(condition_bound_a);
    if (!a && !b)
        return 2;
    if (a && b)
        return 5;
    return a ? 4 : 3;
}

int unit_action_block_reason(const unit::unit_t& u)
{
    if (const int r = unit_inaction_reason(u))
        return r;
    if (!u.has_passive(info::passive::seal))
        return 0;
    // The bits may come from different seals, but all of 0x0F3A must be there. A union of 0x0F38
    // lacks the total bit and gives 0 here, although unit_has_unsealed_actions already answers
    // false for it.
    return (unit_seal_mask(u) & seal_everything) == seal_everything ? 6 : 0;
}

bool unit_has_unsealed_actions(const unit::unit_t& u)
{
    if (unit_inaction_reason(u) != 0)
        return false;
    if (!u.has_passive(info::passive::seal))
        return true;
    return (unit_seal_mask(u) & seal_categories) != seal_categories;
}

bool unit_free_to_act(const unit::unit_t& u)
{
    if (u.cannot_act() || unit_inaction_reason(u) != 0 || unit_is_linked(u))
        return false;
    // One seal with the total bit is enough to refuse; seals that only bar categories leave the
    // unit free.
    return !u.any_passive(info::passive::seal, free_to_act_visitor());
}

bool unit_passive56_allows(const unit::unit_t& u)
{
    if (unit_inaction_reason(u) != 0)
        return false;
    // The lambda stops at the first seal, so this only asks whether there is one. Without it a
    // unit with no seals would fail the last test, which needs a matching record.
    if (!u.any_passive(info::passive::seal, [](const info::passiveinf_t&) { return true; }))
        return true;
    // Seals are tested one by one, not as a union: one whose param has none of the bits 0x08, 0x10
    // and 0x20 gives true. A param of 0x0200 passes, 0x0208 does not.
    return u.any_passive(info::passive::seal, [](const info::passiveinf_t& p) { return (uint32_t(p.param) & 56u) == 0; });
}

bool skill_allowed_by_mask(const info::skillinf_t& record, uint32_t mask)
{
    if ((mask & seal_aim_free) && record.is_special())
        return false;
    if ((mask & seal_flag85_0) && record.announced_as_use())
        return false;
    if ((mask & seal_flag85_3) && record.seal_group_b())
        return false;
    if ((mask & seal_offensive) && offensive(record))
        return false;
    if ((mask & seal_kind1) && skill_effect_kind(record) == 1)
        return false;
    // The item bits look up the record's id as a unit record, so they are tried for item uses
    // alone. With mask 0x0200, an item of category 0x21000064 is refused and one of 0x21000063 is
    // allowed.
    if (record.is_item_use()) {
        if ((mask & seal_items_60) && item_in_category(record, category_is_60_or_64))
            return false;
        if ((mask & seal_items_61) && item_in_category(record, category_is_61_or_65))
            return false;
        if ((mask & seal_items_63) && item_in_category(record, category_is_63))
            return false;
    }
    return true;
}

bool unit_can_use_skill(const unit::unit_t& u, const info::skillinf_t& record)
{
    if (!unit_has_unsealed_actions(u))
        return false;
    if (u.has_passive(info::passive::seal)) {
        const uint32_t mask = unit_seal_mask(u);
        if (mask != 0 && !skill_allowed_by_mask(record, mask))
            return false;
    }
    if (record.barred_without_alternate() || record.barred_with_alternate()) {
        // The passive swaps which flag bars the record: with it barred_with_alternate counts,
        // without it barred_without_alternate. A record with both flags is refused either way.
        if (u.has_passive(info::passive::alternate_skill_flag) ? record.barred_with_alternate() : record.barred_without_alternate())
            return false;
    }
    if (record.refused_while_linked() && unit_is_linked(u))
        return false;
    // Both sides are rounded down, so a fraction of a point does not count as damage: 100.2
    // against 100.7 compares 100 with 100 and passes.
    if (record.needs_full_hp() && std::floor(u.clamp_to_hp(u.max_hp())) < std::floor(u.max_hp()))
        return false;
    return true;
}

bool player_can_use_skill(const unit::unit_t& u, const info::skillinf_t& record)
{
    if (!unit_can_use_skill(u, record))
        return false;
    const bool mp_waived = u.owner && u.owner->waives(system_t::waive_mp_cost);
    // Costs count by magnitude, so a stored -30 needs 30 MP, and having exactly the cost is
    // enough. The waiver covers MP only; satiety is still tested.
    const int32_t mp_cost = std::abs(int32_t(record.mp_cost));
    if (!mp_waived && unit::party_mp() < mp_cost)
        return false;
    if (record.charges_satiety()) {
        // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
        // when its bounds are reversed.
        const int32_t satiety = std::clamp(unit::party_satiety_raw(), 0, std::max(0, unit::party_satiety_max()));
        if (satiety < std::abs(int32_t(record.satiety_cost)))
            return false;
    }
    return true;
}

void battle_kind75_check(system_t& battle, kind75_check_t& result)
{
    // Cleared before the record test, so a reused result keeps no earlier answer and a null record
    // reads as not found.
    result.found = result.allowed = false;
    if (!result.record)
        return;
    kind134_bound_to_skill(battle.ordered_units, battle.walk_depth, result.found, result.record->id, result.allowed);
}

bool unit_can_use_dp_skill(const unit::unit_t& u, const info::skillinf_t& record, bool costs_only)
{
    system_t* battle = u.owner;
    if (!costs_only) {
        if (!unit_can_use_skill(u, record))
            return false;
        // Both branches refuse a null battle, which the dereference for the kind-75 check relies
        // on.
        if (uint32_t(skill_base_id(record)) == range_listed_units) {
            if (!battle || battle->find_units(true).empty())
                return false;
        } else if (!battle || std::none_of(battle->units.begin(), battle->units.end(),
                                           [](const auto& e) { return e.second && unit_alive(*e.second); })) {
            return false;
        }
        if (has_effect_record_of_kind(record, effect_call_bound)) {
            kind75_check_t check;
            check.record = &record;
            battle_kind75_check(*battle, check);
            if (check.found && !check.allowed)
                return false;
        }
    }
    const int16_t cost = record.cost;
    if (cost != 0) {
        const data::deviltry_skills_t* skills = battle ? battle->refresh_valet_skills() : nullptr;
        const float cap = skills ? float(skills->max_cost) : 0.0f;
        // The gauge counts only up to the cap: with gauge 120, cap 100 and cost 110 the skill is
        // refused. Without a battle or skills the cap is 0, so a positive cost fails. The negated
        // comparison also refuses a NaN gauge.
        if (!(std::min(unit::party_gauge_raw(), cap) >= float(cost)))
            return false;
    }
    if (costs_only)
        return true;
    if (battle && any_unit_in_condition(battle->every_unit_map(), battle->every_unit_walk_depth, condition_no_dp_skills))
        return false;
    const auto [first, last] = tables::btSkill.equal_range(record.id);
    for (const info::skillinf_t* r = first; r != last; ++r) {
        if (skill_effect_kind(*r) != effect_summon_absent)
            continue;
        int32_t absent = 0;
        for (const auto& [id, valet] : data::valets().get())
            if (valet.flag == 0 && !(battle && battle->has_unit(id, false)))
                ++absent;
        // Each row is held against the same count and demands are not summed: rows asking for 1
        // and 2 both pass with two absent.
        if (absent < r->absent_companions())
            return false;
    }
    return true;
}

bool unit_may_use_kind1(const unit::unit_t& u)
{
    if (!u.has_passive(info::passive::seal))
        return true;
    return !u.any_passive(info::passive::seal, action_allowed_visitor());
}

} // namespace tovel::battle::logic
