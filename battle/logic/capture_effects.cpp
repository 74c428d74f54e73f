/*
 * Turns a unit of the battle into a companion, through capture_t or, for a unit that is down,
 * through auto_capture_t. For capture_t, capture_target_info finds what would join and
 * capture_miss_code settles the outcome as a code, which is_hit and apply both go by; apply then
 * adds the companion, undoes the target's link and darkness and writes the log. auto_capture_t has
 * its own conditions and at most one roll. Both compare the companions' skills before and after
 * the join, so the earlier set must be taken before the companion is added.
 */
#include "battle/logic/capture_effects.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <set>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/darkness.h"
#include "battle/logic/random.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/deviltry.h"
#include "data/drops.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/level.h"
#include "data/tuning.h"
#include "data/valets.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t link_condition = 0x24000007;
constexpr int32_t dark_condition = 0x24000028;

template <int N>
void log_unit(act::action_t& order, uint32_t text, const unit::unit_t& unit)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    unit::tagged_name(m, unit);
    shared_wstring line = make_shared_wstring(m.text);
    act::push_show_log<N>(order, line);
}

// Codes 0 and 1 read alike in the log. Code 0 arrives here when hit_state is below 2, where apply
// refuses the capture whatever the code.
void report(act::action_t& order, int32_t code, const unit::unit_t& unit)
{
    switch (code) {
    case 0:
    case 1:
        log_unit<4>(order, 98, unit);
        break;
    case -1:
        log_unit<4>(order, 95, unit);
        break;
    case -2:
        log_unit<4>(order, 98, unit);
        log_unit<4>(order, 254, unit);
        break;
    case -4:
        log_unit<4>(order, 255, unit);
        break;
    default:
        break;
    }
}

std::set<int32_t> companion_skill_ids(system_t* battle)
{
    std::set<int32_t> ids;
    if (const data::deviltry_skills_t* skills = battle ? battle->refresh_valet_skills() : nullptr)
        for (const data::skill_list_element_t& e : skills->skills)
            if (e.entry)
                ids.insert(e.entry->skill_id);
    return ids;
}

// Lines for the companions' skills the capture added.
void announce_new_skills(act::action_t& order, system_t* battle, const std::set<int32_t>& before)
{
    const data::deviltry_skills_t* skills = battle ? battle->refresh_valet_skills() : nullptr;
    if (!skills)
        return;
    // Limits a skill that appears more than once in the refreshed list to one line.
    std::set<int32_t> told;
    for (const data::skill_list_element_t& e : skills->skills) {
        if (!e.entry || before.count(e.entry->skill_id) || !told.insert(e.entry->skill_id).second)
            continue;
        data::battle_message_t m = data::expand_text_tags(240, 0);
        data::replace_skill_tag(m, uint32_t(e.entry->skill_id));
        shared_wstring line = make_shared_wstring(m.text);
        act::push_show_log<8>(order, line);
    }
}

// A companion that a capture made joins the battle's capture list.
void note_captured_valet(system_t* battle, const data::valet_record_t& valet, const unit::unit_t& target)
{
    if (battle)
        battle->captured_valets.emplace_back(valet.id, party_centre_cell_number(battle, target));
}

int32_t join_level(system_t* battle)
{
    return battle && battle->get_player() ? data::player_level().level : INT32_MAX;
}

} // namespace

// A unit with any bit in its first flag byte stands for itself and gets no capture record; for
// others the capture table names the unit that joins. An inert unit, or one without data, leaves
// the result unfilled.
capture_target_t capture_target_info(const unit_snapshot_t& target)
{
    capture_target_t out;
    const unit::unit_t* u = target.unit;
    if (!u || !u->data || u->data->inert())
        return out;
    if (first_flag_byte(*u)) {
        out.unit_id = u->data->id;
        out.unit_record = u->data;
        return out;
    }
    const info::captureinf_t* c = data::capture_find(u->data_id());
    if (!c)
        return out;
    out.record = c;
    out.unit_id = c->result_id;
    const info::unitinf_t* r = c->result_id != 0 ? tables::btUnit.find(c->result_id) : nullptr;
    // A row with a different id is treated as none, which capture_miss_code turns into code -1.
    out.unit_record = r && r->id == c->result_id ? r : nullptr;
    return out;
}

double capture_chance(const info::captureinf_t& record, const info::unitinf_t& joins, int32_t count, double hp,
                      double max_hp)
{
    // The record's attempts ramp from its first chance to its top one the way a level ramps a
    // unit's value, and its two wound factors scale it by the share of HP left.
    const unit::level_hp_params_t ramp{record_at<int32_t>(record, 8), record_at<float>(record, 12),
                                       record_at<float>(record, 16), record_at<float>(record, 20),
                                       record_at<float>(record, 24)};
    return unit::level_hp_scaled_value(joins, ramp, count, hp, max_hp);
}

// Code 0 is a capture; 1 and -2 are failed rolls, with the target's HP low or not low; -1 means
// the target cannot be captured, and -4 that the floor is not set up.
int32_t capture_miss_code(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target, const capture_target_t& info)
{
    unit::unit_t& t = *target.unit;
    // Answered ahead of the memo: for such a unit no attempt is counted and no number drawn.
    if (first_flag_byte(t) & 0x02)
        return 0;
    // The first answer holds for this serial. Working it out again would count another attempt and
    // could draw a second number, so that is_hit and apply might disagree.
    const auto known = memo.miss_memo.find(t.serial);
    if (known != memo.miss_memo.end())
        return known->second;
    int32_t code = 0;
    if (!rules_state().floor_set_up) {
        code = -4;
    } else if (t.is_player() || &t == effect.user->unit || (second_flag_byte(t) & 0x06) ||
               !info.record || !info.unit_record) {
        code = -1;
    } else {
        auto& attempts = data::capture_attempts().edit();
        // Attempts are counted by the id of the unit that would join, so targets leading to the
        // same unit share them. With 5 at offset 8 of the record, attempts 1 to 4 are left to
        // chance and the fifth succeeds without a roll.
        const int32_t count = ++attempts[info.unit_id];
        if (count < record_at<int32_t>(*info.record, 8)) {
            const double p = capture_chance(*info.record, *info.unit_record, count, t.hp(), t.max_hp());
            bool hit = p >= 1.0;
            if (!hit) {
                // A chance of 1 or more draws nothing, but one of 0 still uses up a draw. The
                // comparison is strict: at p 0.3 a draw of 0.25 captures and one of 0.3 does not.
                const double u = rule_canonical(rule_stream::capture);
                hit = p > 0.0 && p > u;
            }
            if (!hit)
                code = t.is_hp_low() ? 1 : -2;
        }
    }
    memo.miss_memo[t.serial] = code;
    return code;
}

// The result says whether there was a unit, not whether it carried the condition; capture_t::apply
// uses it to decide whether to try the other end of the link.
bool release_link_condition_quiet(act::action_t& order, unit::unit_t* unit)
{
    if (!unit)
        return false;
    const data::condition_edit_t edit = data::remove_keyed_entries(unit->condition_map_mut(), link_condition);
    if (edit.changed)
        emit_condition_change_orders(order, *unit, edit.snapshot, condition_ids(*unit), {}, 0, 5);
    return true;
}

bool capture_t::is_hit(unit_snapshot_t& target)
{
    return target.unit && capture_miss_code(*this, *this, target, capture_target_info(target)) == 0;
}

bool capture_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!target.unit || unit_snapshot_dead(target))
        return false;
    unit::unit_t& t = *target.unit;
    const capture_target_t info = capture_target_info(target);
    // Settled before hit_state is looked at, so an attempt can count even when the capture is then
    // refused.
    const int32_t code = capture_miss_code(*this, *this, target, info);
    if (subject.hit_state < 2) {
        if (subject.hit_state == 0)
            subject.hit_state = 1;
        report(*order, code, t);
        return false;
    }
    if (code != 0) {
        report(*order, code, t);
        return false;
    }
    const std::set<int32_t> before = companion_skill_ids(system);
    const data::valet_join_t join = data::add_captured_valet(info.unit_id, join_level(system));
    if (!join.record) {
        log_unit<7>(*order, 95, t);
        return false;
    }
    // A difficulty that remembers a companion's experience gives a companion captured again the
    // highest it had.
    if (data::difficulty_restores_valet_exp(&data::current_difficulty())) {
        // Experience is only raised here: 120 with 300 remembered becomes 300, while 400 stays.
        const int32_t remembered = data::valet_best_exp(*join.record);
        if (join.record->exp < remembered)
            data::set_valet_exp(*join.record, remembered);
    }
    auto owner = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_link_first(t));
    if (!release_link_condition_quiet(*order, owner.get()))
        release_link_condition_quiet(*order, std::dynamic_pointer_cast<unit::unit_t>(unit::lock_second_end(t.hug)).get());
    // The entries are removed with or without a battle; only the order needs one.
    if (data::remove_keyed_entries(t.condition_map_mut(), dark_condition).changed && system)
        push_show_dark_so(*system, *order, user->unit, false);
    const bool companion = (first_flag_byte(t) & 0x02) != 0;
    if (join.created) {
        rules_state().companion_changes += 1;
        note_captured_valet(system, *join.record, t);
        announce_new_skills(*order, system, before);
    } else if (companion) {
        subject.recaptured = true;
    }
    // Must follow the darkness removal above, which would otherwise find nothing to remove and
    // push no order.
    t.clear_conditions();
    // 3 stands for a target that was already a companion, 1 for a newly made record, 2 for an
    // existing record when the target itself was no companion; the last case logs no line below.
    subject.capture_outcome = companion ? 3 : join.created ? 1 : 2;
    if (join.created)
        log_unit<7>(*order, rules_state().floor_no_summon ? 220 : 183, t);
    else if (companion)
        log_unit<7>(*order, 238, t);
    return true;
}

bool auto_capture_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!target.unit || !user->unit)
        return false;
    unit::unit_t& t = *target.unit;
    // The target must be below 1 HP and have no bit in its first flag byte, while the user must
    // have one.
    if (t.hp() >= 1.0 || !t.data || t.data->inert() || first_flag_byte(t) ||
        (second_flag_byte(t) & 0x02) || !first_flag_byte(*user->unit) || rules_state().floor_no_summon ||
        !rules_state().floor_set_up)
        return false;
    const info::captureinf_t* c = data::capture_find(t.data_id());
    if (!c || data::is_valet(c->result_id))
        return false;
    // Damage of at least the whole maximum, such as 300 on 300 HP, with hit_state below 3 skips
    // the roll and leaves the decision to flag; all other cases roll the record's rate on the
    // capture stream.
    if (subject.hit_state < 3 && int64_t(target.changes.damage) >= int64_t(target.max_hp)) {
        if (!flag)
            return false;
    } else if (!data::roll_chance(data::dungeon_record().edit().streams[size_t(rule_stream::capture)], c->rate)) {
        return false;
    }
    const std::set<int32_t> before = companion_skill_ids(system);
    const data::valet_join_t join = data::add_captured_valet(c->result_id, join_level(system));
    if (!join.record)
        return false;
    if (join.created)
        note_captured_valet(system, *join.record, t);
    // Counted whether or not the join made a new record, unlike in capture_t::apply.
    rules_state().companion_changes += 1;
    announce_new_skills(*order, system, before);
    t.clear_conditions();
    subject.capture_outcome = 4;
    log_unit<7>(*order, 242, t);
    return true;
}

} // namespace tovel::battle::logic
