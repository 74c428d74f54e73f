/*
 * Changes HP, MP and satiety during an action. A gauge effect reads the old value with stat_value,
 * computes the next one, passes it to write_quantity, records the change on the subject and then
 * logs it; the log helpers read those records, so recording must come first. Quantities 10 to 12
 * belong to the user and 23 to 25 are the same gauges of the target, hence the shifts by 13. The
 * bonus effect edits the shared dungeon run record instead. repair_wanted is the separate decision
 * whether a computer-controlled unit should spend a recovery, ending in a random draw.
 */
#include "battle/logic/recovery_effects.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/suborders.h"
#include "battle/logic/attack_damage.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect_quantities.h"
#include "battle/logic/permissions.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/dungeon_record.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

// Compares whether the flag bytes are zero, not their values: bytes 1 and 3 are on one side, and
// so are two units whose bytes are both 0.
bool same_side(const unit::unit_t& a, const unit::unit_t& b)
{
    return (first_flag_byte(a) != 0) == (first_flag_byte(b) != 0);
}

double whole(double v)
{
    // NaN becomes 0 because converting it to an integer later would be undefined; other values are
    // cut towards zero, so -12.7 gives -12.
    return std::isnan(v) ? 0.0 : std::trunc(v);
}

// "<unit>" the unit's name, "<num>" the magnitude, "<col>" empty colour.
tovel::shared_wstring gauge_text(uint32_t text_id, const unit::unit_t& unit, double magnitude)
{
    data::battle_message_t m = data::expand_text_tags(text_id, 0);
    unit::tagged_name(m, unit);
    wchar_t number[64];
    // The sign is dropped because the callers pick the text id by it. The cap keeps the cast to
    // int32_t defined for huge values.
    data::format_wide_64(number, L"%d", int32_t(std::min(std::fabs(whole(magnitude)), 2147483647.0)));
    data::replace_text_tag(m, data::tag_num, number, nullptr);
    data::replace_col_tag(m, L"[]");
    return make_shared_wstring(m.text);
}

void push_line(act::action_t& order, const tovel::shared_wstring& text)
{
    tovel::shared_wstring taken = text;
    act::push_show_log<3>(order, taken);
}

// Lines for the change records the subject holds (HP, then MP and satiety).
void change_lines(act::action_t& order, act::subject_t& subject, const unit::unit_t& unit, int32_t kind)
{
    if (subject.hp) {
        const int32_t d = subject.hp->shown_change();
        push_line(order, gauge_text(d >= 0 ? 16 : 14, unit, d));
    }
    if (subject.panel) {
        const auto& p = *subject.panel;
        // INT32_MIN in the first field marks a slot with no record, which counts as a change of 0.
        const int32_t m = p[0].first == INT32_MIN ? 0 : p[0].fourth;
        const int32_t s = p[1].first == INT32_MIN ? 0 : p[1].fourth;
        // A zero change still gets a line when the effect was aimed at this gauge: kind 24 reports
        // 0 MP with text 19, while kind 25 leaves MP out. The satiety test below mirrors this.
        if ((m != 0 && kind != 25) || (m == 0 && kind == 24))
            push_line(order, gauge_text(m >= 0 ? 19 : 18, unit, m));
        if ((s != 0 && kind != 24) || (s == 0 && kind == 25))
            push_line(order, gauge_text(s >= 0 ? 10 : 11, unit, s));
    }
}

} // namespace

bool has_recovery_modifier(const info::skillinf_t& effect, const unit::unit_t& user, const unit::unit_t& target)
{
    if (!target.has_passive(info::passive::recovery_modifier))
        return false;
    // A kind-45 record holds two masks, at byte 16 for effects from the same side and at byte 20
    // for those from the other side. One record whose mask does not admit the effect is enough.
    const size_t offset = same_side(user, target) ? 16 : 20;
    return target.any_passive(info::passive::recovery_modifier, [&](const info::passiveinf_t& p) {
        return !skill_allowed_by_mask(effect, uint32_t(passive_int(p, offset)));
    });
}

bool repair_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    unit::unit_t* t = target.unit;
    if (subject.hit_state < 2 || !t || t->hp() < 1.0 || (t->data && t->data->inert()))
        return false;
    const int32_t kind_a = effect->restored_quantity();
    const int32_t kind_b = effect->amount_quantity();
    double value;
    bool truncate = true;
    if (kind_b == 27) {
        const double m = stat_value_with_max(*user, target, 27, kind_a, 0.0);
        // This path gives at least 1, also for NaN, and keeps its fraction, unlike the formula
        // path.
        value = std::isnan(m) ? 1.0 : std::max(1.0, m);
        truncate = false;
    } else {
        const double base = stat_value(*user, target, kind_b, 0.0);
        const double a = effect->effect_value, b = effect->effect_value2, c = effect->effect_value3;
        // With parameters 0.5, 10 and 2 and a base of 100 the amount is (50 + 10) * 2 = 120.
        double amount = (a * base + b) * c;
        unit::unit_t* acting = user->unit;
        if (amount > 0.0 && acting && acting->has_passive(info::passive::recovery_boost)) {
            double addend = 0.0, rate = 0.0;
            // Maps the source quantity to the boost record's selector: 2 to 1, 3 to 2, 4 to 3. Any
            // other source gives 0, which no record can match, so it gets no boost.
            const int32_t selector = kind_b == 2 ? 1 : kind_b == 3 ? 2 : kind_b == 4 ? 3 : 0;
            for (const auto& [record, count] : acting->collect_passives(info::passive::recovery_boost)) {
                if (passive_int(*record, 24) == 1 && !effect->is_item_use())
                    continue;
                if (selector == 0 || passive_int(*record, 16) != selector)
                    continue;
                // These are assignments, so among several matching records the last one in the
                // collected order decides both numbers.
                addend = record->value;
                rate = record->value2;
            }
            // The rate applies to the unboosted amount and the addend comes after it: 40 with rate
            // 0.5 and addend 10 gives 70.
            amount = amount + amount * rate + addend;
        }
        value = amount > 0.0 ? std::max(1.0, amount) : 1.0;
    }
    if (kind_a == 23 && user->unit && has_recovery_modifier(*effect, *user->unit, *t)) {
        double s = 0.0;
        for (const auto& [record, count] : t->collect_passives(info::passive::recovery_modifier))
            s += double(count) * double(record->value);
        if (s != 0.0) {
            // The factor is the sum of value times count over the target's records. A negative sum
            // turns the recovery into a loss: 30 with a factor of -1 becomes -30. Truncation is
            // switched on so that the result is floored at 0 below, not at the now negative value.
            value *= s;
            truncate = true;
        }
    }
    const double old = stat_value(target, *user, kind_a - 13, 0.0);
    double next;
    if (truncate) {
        value = whole(value);
        next = std::max(0.0, old + value);
    } else {
        // An untruncated value is at least 1 here, so the gauge ends no lower than the restored
        // value itself.
        next = std::max(value, old + value);
    }
    write_quantity(target, kind_a, next);
    record_quantity_change(&subject, target, kind_a, next, value, old, false);
    change_lines(*order, subject, *t, kind_a);

    if ((t->data && t->data->voiced()) && (order->voice_flags & 1) != 0) {
        unit::unit_t* acting = user->unit;
        // The value starts at 1 or more and turns negative only through the HP modifier above, so
        // in the loss branch next and old are HP.
        if (value >= 0.0) {
            if (acting && same_side(*acting, *t) && acting->serial != t->serial && acting->data &&
                acting->data->kind == 1) {
                subject.trigger_types.push_back(37);
                return true;
            }
        } else if (!effect->no_cue()) {
            subject.trigger_types.push_back(12);
            if (t->hp() < 1.0) {
                subject.trigger_types.push_back(acting && same_side(*acting, *t) ? 16 : 17);
            } else {
                const double m = target.max_hp;
                // Fires on the step across 20 percent, not while staying below it: with a maximum
                // of 200, going from 50 to 40 counts and from 40 to 30 does not.
                if (m > 0.0 && whole(next / m * 100.0) <= 20.0 && whole(old / m * 100.0) > 20.0)
                    subject.trigger_types.push_back(15);
            }
        }
    }
    return true;
}

bool down_mtg_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    unit::unit_t* t = target.unit;
    if (subject.hit_state < 2 || !t || t->hp() < 1.0 || (t->data && t->data->inert()))
        return false;
    const int32_t q = effect->lowered_quantity();
    const double f = effect->lowered_amount();
    // The call mark picks which passive protects the payer: the cost guard when it is set, the
    // drain guard when it is 0.
    const info::passive guard = data->call_mark != 0 ? info::passive::satiety_cost_guard : info::passive::satiety_drain_guard;
    unit::unit_t* acting = user->unit;
    if ((q == 12 && acting && acting->has_passive(guard)) || (q == 25 && t->has_passive(guard)))
        return false;
    if (system && system->waives(system_t::waive_satiety_cost))
        if ((q == 12 && acting && acting->is_player()) || (q == 25 && t && t->is_player()))
            return false;
    // Quantities up to 13 are taken from the user and higher ones from the target. Adding 13 turns
    // a user quantity into the holder's own kind, so 12 is written as 25 on the user's snapshot.
    unit_snapshot_t& holder = q <= 13 ? *user : target;
    unit_snapshot_t& other = q <= 13 ? target : *user;
    const int32_t own_kind = q <= 13 ? q + 13 : q;
    const double old = stat_value(holder, other, own_kind - 13, 0.0);
    const double next = old - f;
    write_quantity(holder, own_kind, next);
    record_quantity_change(&subject, holder, own_kind, next, -f, old, false);
    if (subject.hp) {
        const int32_t d = subject.hp->shown_change();
        push_line(*order, gauge_text(d >= 0 ? 16 : 14, *t, d));
    }
    if (data->call_mark == 0 && (q == 12 || q == 25) && f > 0.0)
        push_line(*order, gauge_text(11, *t, f));
    if (q == 25 && (t->data && t->data->voiced())) {
        const double n = whole(next), o = whole(old);
        // Reaching 0 gives cue 34; with a call mark it also does so when satiety was already 0.
        // Cue 33 marks a step across 20 or 10, such as 21 to 19. Other changes get cue 13 under a
        // call mark.
        if (n <= 0.0 && (o > 0.0 || data->call_mark != 0))
            subject.trigger_types.push_back(34);
        else if ((n <= 10.0 && o > 10.0) || (n <= 20.0 && o > 20.0))
            subject.trigger_types.push_back(33);
        else if (data->call_mark != 0)
            subject.trigger_types.push_back(13);
    }
    target.changes.affected = true;
    return true;
}

bool add_tp_t::compute(snapshot_list_t& targets, int32_t)
{
    unit::unit_t* acting = user->unit;
    if (!acting || first_flag_byte(*acting) == 0 || !system)
        return false;
    std::shared_ptr<unit::player_unit_t> player = system->get_player();
    if (!player)
        return false;
    // One snapshot with nonzero damage is enough; without any the effect gives nothing.
    const bool damaged = std::any_of(targets.begin(), targets.end(),
                                     [](const snapshot_ptr& s) { return s && s->changes.damage != 0.0; });
    if (!damaged)
        return false;
    unit_snapshot_t* record = nullptr;
    for (const snapshot_ptr& s : targets)
        if (s && s->unit && s->unit->is_player()) {
            record = s.get();
            break;
        }
    // The player may not be among the targets. A snapshot is then added to the list, so the change
    // is held with those of the other units.
    if (!record) {
        targets.push_back(make_unit_snapshot(player));
        record = targets.back().get();
    }
    act::subject_t& subject = find_or_add_subject(*player);
    const double old = stat_value(*record, *user, 12, 0.0);
    const int32_t g = effect->satiety_gain();
    const double next = std::max(0.0, old + g);
    write_quantity(*record, 25, next);
    record_quantity_change(&subject, *record, 25, next, g, old, false);
    // The line reports the change held in the satiety slot, not the requested gain; an unset slot
    // reads as 0 and uses the gain text.
    int32_t s = 0;
    if (subject.panel && (*subject.panel)[1].first != INT32_MIN)
        s = (*subject.panel)[1].fourth;
    push_line(*order, gauge_text(s >= 0 ? 10 : 11, *player, s));
    return true;
}

bool append_vital_t::is_hit(unit_snapshot_t& target)
{
    if (!target.unit || !target.unit->is_player())
        return false;
    // The memo keeps one answer per serial, where 0 means hit. A first query stores 0, so the
    // player is hit unless a nonzero entry was there before.
    if (auto it = miss_memo.find(target.unit->serial); it != miss_memo.end())
        return it->second == 0;
    miss_memo[target.unit->serial] = 0;
    return true;
}

bool append_vital_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    unit::unit_t* t = target.unit;
    if (subject.hit_state < 2 || !t || t->hp() < 1.0 || (t->data && t->data->inert()) || !t->is_player())
        return false;
    data::dungeon_run_t& run = data::dungeon_record().edit();
    const float v = effect->max_hp_bonus_change();
    const int32_t w = effect->satiety_max_bonus_change();
    // NaN and changes smaller than 1 in size are ignored. A change of 5.5 passes, is added in full
    // and is shown as 5.
    if (!std::isnan(v) && std::trunc(std::fabs(v)) != 0.0) {
        // The current HP is stored before the bonus changes, and the cache is dropped after it,
        // ahead of the max_hp() read for the HP display.
        t->set_hp(t->effective_hp(), true);
        run.real_value = std::clamp(run.real_value + double(v), -99999.0, 99999.0);
        t->invalidate_cache();
        const tovel::shared_wstring line = gauge_text(v < 0.0f ? 257 : 256, *t, std::fabs(v));
        if (line.length() > 0)
            act::push_show_log_copy<3>(*order, line);
        act::push_show_hp_so(*order, t->type, uint32_t(t->serial), t->effective_hp(), t->max_hp(), t->is_hp_low(), true);
    }
    if (w != INT_MIN && w != 0) {
        // The sum is formed in 64 bits, so a large change cannot overflow before the clamp.
        run.satiety_bonus = int32_t(std::clamp<int64_t>(int64_t(run.satiety_bonus) + w, -99999, 99999));
        const tovel::shared_wstring line = gauge_text(w < 0 ? 259 : 258, *t, std::fabs(double(w)));
        if (line.length() > 0)
            act::push_show_log_copy<3>(*order, line);
    }
    return true;
}

bool repair_wanted(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect)
{
    if (unit_is_protected(target))
        return false;
    const int32_t kind = effect.restored_quantity();
    // Kinds that are not measured keep this huge ratio and so fail the threshold test below.
    double r = 1.7976931348623157e308;
    const bool has_player = user.owner && user.owner->get_player();
    auto ratio = [](double v, double m) { return std::clamp(m > 0.0 ? v / m : 0.0, 0.0, 1.0); };
    switch (kind) {
    case 10:
        r = ratio(user.hp(), user.max_hp());
        break;
    case 23:
        r = ratio(target.hp(), target.max_hp());
        break;
    case 11:
    case 24:
        // A user with the first flag byte set considers the party gauge only when the target is
        // the player, so the shared gauge is not weighed again for other members.
        if (has_player && !(kind == 24 && first_flag_byte(user) != 0 && !target.is_player()))
            r = ratio(unit::party_mp(), unit::party_mp_max());
        break;
    case 12:
    case 25:
        if (has_player && !(kind == 25 && first_flag_byte(user) != 0 && !target.is_player()))
            r = ratio(unit::party_satiety(), unit::party_satiety_max());
        break;
    default:
        break;
    }
    if (r > tuning::recovery_wanted_below())
        return false;
    if ((kind == 10 && has_recovery_modifier(effect, user, user)) ||
        (kind == 23 && has_recovery_modifier(effect, user, target)))
        return false;
    if (!user.ai)
        return false;
    ai_t& ai = *user.ai;
    // The generator is made on first use from the unit's seeds, with three values dropped. It is
    // touched only after the refusals above, so a refused recovery takes no draw.
    if (!ai.aux_rng) {
        ai.aux_rng = std::make_unique<xorshift64_t>(user.seeds);
        ai.aux_rng->discard(3);
    }
    // The lower the gauge, the nearer the chance is to p1. With p0 0.2, p1 0.8, power 1 and a
    // quarter left, w is 0.75 and the chance 0.65. The clamp works whichever of the two is larger.
    const double w = std::pow(1.0 - r, tuning::recovery_curve_power());
    const double p0 = tuning::recovery_chance_p0(), p1 = tuning::recovery_chance_p1();
    double p = p0 == p1 ? p0 : p0 + (p1 - p0) * w;
    p = std::clamp(p, std::min(p0, p1), std::max(p0, p1));
    return bernoulli_xorshift64(*ai.aux_rng, p);
}

int32_t ai_test_repair(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect)
{
    return repair_wanted(user, target, effect) ? 0 : 2;
}

} // namespace tovel::battle::logic
