/*
 * Moves money between the party's shared sum and the stock an enemy carries. One test looks at
 * whether the pair allows a theft and another at whether the target has something to take; the
 * deciders and is_hit both combine them. apply asks is_hit again, then hands the money over
 * through give_taken_money, whose result is the amount really received, and settles the losing
 * side by that figure. first_flag_byte selects the party's sum; other units must be enemies to
 * hold or lose money.
 */
#include "battle/logic/money_theft.h"

#include <algorithm>
#include <climits>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/names.h"
#include "data/battle_message.h"
#include "data/game_state.h"
#include "data/tuning.h"
#include "data/values.h"

namespace tovel::battle::logic {

namespace {

int32_t party_money()
{
    return data::signed_value_at(3);
}

// Takes 64 bits so that a caller's sum or difference cannot overflow before it is clamped to 0 up
// to the cap.
void set_party_money(int64_t value)
{
    data::set_signed_value(3, int32_t(std::clamp<int64_t>(value, 0, tuning::money_cap())));
}

const data::count_rule_t& count_rule(const info::skillinf_t& effect)
{
    // The rule is read in place from the record, starting at effect_param, so the two layouts must
    // agree and the reference lasts no longer than the record.
    return *reinterpret_cast<const data::count_rule_t*>(&effect.effect_param);
}

unit::take_effect_t take_effect(const info::skillinf_t& effect)
{
    return {effect.effect_kind, &count_rule(effect)};
}

int32_t stake(const info::skillinf_t& effect, const unit::unit_t& target)
{
    return data::scaled_count(count_rule(effect), target.level());
}

void log_line(act::action_t& order, uint32_t text, const unit::unit_t* unit, int32_t number, bool with_number)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    if (unit)
        unit::tagged_name(m, *unit);
    if (with_number)
        data::replace_num_tag(m, number);
    shared_wstring line = make_shared_wstring(m.text);
    act::push_show_log<4>(order, line);
}

} // namespace

int32_t money_room(unit::unit_t& unit)
{
    if (first_flag_byte(unit))
        return int32_t(std::max<int64_t>(0, int64_t(tuning::money_cap()) - party_money()));
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit)) {
        const unit::enemy_state_t& s = enemy->state_record();
        // An unset or negative stock counts as 0. A stock of 500 leaves room for INT32_MAX - 500.
        const int64_t a = s.stock_set ? std::max(s.stock, 0) : 0;
        return int32_t(std::max<int64_t>(0, int64_t(INT32_MAX) - a));
    }
    return 0;
}

bool take_possible(unit::unit_t& thief, unit::unit_t& target)
{
    if (unit_is_protected(target) || thief.is_player() || money_room(thief) < 1)
        return false;
    // An enemy that already carries stock does not steal again while it holds any.
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&thief)) {
        const unit::enemy_state_t& s = enemy->state_record();
        if (s.stock_set && s.stock > 0)
            return false;
    }
    return true;
}

bool has_takeable_money(unit::unit_t& target, const info::skillinf_t& effect)
{
    if (stake(effect, target) < 1)
        return false;
    if (first_flag_byte(target))
        return party_money() > 0;
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&target))
        return enemy->take_stock(take_effect(effect)) > 0;
    return false;
}

int32_t ai_test_take(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect)
{
    return take_possible(user, target) && has_takeable_money(target, effect) ? 0 : 1;
}

bool take_t::is_hit(unit_snapshot_t& target)
{
    if (!target.unit || !user->unit || !take_possible(*user->unit, *target.unit))
        return false;
    const auto it = miss_memo.find(target.unit->serial);
    // The memo stores 1 for a miss, hence the comparison with 0. It fixes the answer about the
    // target's money at the first test, while take_possible above is asked afresh on each call.
    if (it != miss_memo.end())
        return it->second == 0;
    const bool miss = !has_takeable_money(*target.unit, *effect);
    miss_memo[target.unit->serial] = miss ? 1 : 0;
    return !miss;
}

bool take_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !is_hit(target))
        return false;
    unit::unit_t& thief = *user->unit;
    unit::unit_t& victim = *target.unit;
    if (first_flag_byte(victim)) {
        // The guard is tested before money moves, and for party victims only. The theft then fails
        // with the same line as one that gained nothing.
        if (victim.has_passive(info::passive::belongings_guard)) {
            log_line(*order, 223, &thief, 0, false);
            return false;
        }
        const int32_t amount = std::min(stake(*effect, victim), party_money());
        const int32_t gained = give_taken_money(target, amount);
        if (gained < 1) {
            log_line(*order, 223, &thief, 0, false);
            return false;
        }
        // The party gives up what the thief received (a thief of the party moves nothing).
        set_party_money(int64_t(party_money()) - gained);
        return true;
    }
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&victim)) {
        // The stock gives up the amount before the thief has received it, so the remainder must go
        // back: if 80 were taken and 50 received, 30 would return.
        const int32_t amount = enemy->take_from_stock(take_effect(*effect), money_room(thief));
        const int32_t gained = give_taken_money(target, amount);
        if (gained < amount)
            enemy->add_take_stock(amount - gained);
        if (gained < 1) {
            log_line(*order, 223, &thief, 0, false);
            return false;
        }
        return true;
    }
    return false;
}

int32_t take_t::give_taken_money(unit_snapshot_t& target, int32_t amount)
{
    if (amount < 1)
        return 0;
    unit::unit_t& thief = *user->unit;
    if (first_flag_byte(thief)) {
        // If the cap were 1000, a sum of 950 and an amount of 80 would give 1000 and a gain of 50.
        // A sum already at the cap gains nothing and is not written.
        const int64_t money = party_money();
        const int64_t now = std::min<int64_t>(money + amount, tuning::money_cap());
        const int32_t gained = int32_t(now - money);
        if (gained < 1)
            return 0;
        set_party_money(now);
        target.changes.money_taken = true;
        log_line(*order, 221, nullptr, gained, true);
        return gained;
    }
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&thief);
    if (!enemy)
        return 0;
    const int32_t gained = enemy->add_take_stock(amount);
    if (gained < 1)
        return 0;
    target.changes.money_taken = true;
    log_line(*order, 222, nullptr, gained, true);
    ai_t& ai = get_ai(*enemy);
    // Raises the count to at least 10 and keeps a larger one.
    ai.post_theft_count = std::max(ai.post_theft_count, 10);
    return gained;
}

} // namespace tovel::battle::logic
