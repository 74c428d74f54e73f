/*
 * Gives effect objects their shared groundwork: a serial at construction, the default per-target
 * call chain, the reflection verdict and access to the order's subjects. By default perform
 * forwards to apply, which reports false, so a derived class changes one or the other. Reflection
 * verdicts live in the object and subjects live in the order, so effect objects working on the
 * same order share one subject per unit.
 */
#include "battle/logic/effect.h"

#include "battle/act/action.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/unit/unit.h"
#include "data/info_rules.h"

namespace tovel::battle::logic {

bool record_accepts_unit(const info::skillinf_t& record, const unit::unit_t& unit)
{
    const uint8_t state[2] = {unit.friendly_side(), unit.hostile_side()};
    return data::test_condition_mask(record.target_filter, state);
}

int32_t& effect_serial_counter()
{
    static int32_t counter = 0;
    return counter;
}

int32_t next_effect_serial()
{
    int32_t& counter = effect_serial_counter();
    // The addition is unsigned so that passing the largest int32_t wraps instead of being signed
    // overflow: 2147483647 is followed by -2147483648, and serials then climb to -1, where the
    // next sum is 0 and is replaced by 1.
    uint32_t next = uint32_t(counter) + 1u;
    if (next == 0)
        next = 1;
    counter = int32_t(next);
    return counter;
}

void push_pending_weak(const std::shared_ptr<unit::unit_t>& unit)
{
    if (unit)
        rules_state().pending_units.push_back(unit);
}

// A user snapshot without a unit is accepted here and leaves system null.
action_t::action_t(act::action_t& order_, unit_snapshot_t& user_, effect_shared_t* shared_, action_context_t& data_,
                   const info::skillinf_t* effect_, const info::skillinf_t* lead_effect_)
    : system(user_.unit ? user_.unit->owner : nullptr),
      order(&order_),
      user(&user_),
      data(&data_),
      effect(effect_),
      lead_effect(lead_effect_),
      shared(shared_),
      serial(next_effect_serial())
{
}

action_t::~action_t() = default;

bool action_t::apply(act::subject_t&, unit_snapshot_t&)
{
    return false;
}

bool action_t::perform(act::subject_t& subject, unit_snapshot_t& target, snapshot_list_t&)
{
    return apply(subject, target);
}

namespace {

// The first attack row of the skill that can be turned back (parameter byte 0 bit 0 set,
// parameter byte 1 bit 1 clear).
bool skill_has_reflectable_attack(int32_t skill_id)
{
    // Looks through every row of the skill, so an effect that is no attack itself still qualifies
    // when another row of its skill is a matching attack.
    const auto [first, last] = tables::btSkill.equal_range(skill_id);
    for (const info::skillinf_t* r = first; r != last; ++r)
        if (effect_kind(*r) == 2 && (r->attack_flags(0) & 1) != 0 && (r->attack_flags(1) & 2) == 0)
            return true;
    return false;
}

} // namespace

int32_t action_t::reflect_test(unit_snapshot_t& target)
{
    if (!effect || !effect->aims_at_foes())
        return 0;
    if (data->record && data->record->never_reflected())
        return 0;
    if (target.unit == user->unit || lead_effect || data->call_mark != 0)
        return 0;
    // The memo is read before the draw, so repeated hits on one unit get the same verdict and take
    // no further number from the reflection stream.
    if (auto it = reflect_memo.find(target.unit->serial); it != reflect_memo.end())
        return it->second;
    int32_t verdict = 0;
    if (target.unit->has_passive(info::passive::full_reflection)) {
        verdict = 1;
    } else if (target.unit->has_passive(info::passive::reflection) && skill_has_reflectable_attack(effect->id)) {
        // A sum of 1 or more reflects without drawing, and a sum of 0 or less never draws; with
        // 0.3, a draw of 0.2 gives verdict 2 and a draw of 0.3 gives 0.
        const double p = passive_sum(*target.unit, info::passive::reflection);
        if (p >= 1.0)
            verdict = 2;
        else if (p > 0.0 && p > rule_canonical(rule_stream::reflection))
            verdict = 2;
    }
    reflect_memo[target.unit->serial] = verdict;
    return verdict;
}

act::subject_t& action_t::find_or_add_subject(unit::unit_t& unit)
{
    return order_subject(*order, unit);
}

act::subject_t& order_subject(act::action_t& order_ref, unit::unit_t& unit)
{
    act::action_t* order = &order_ref;
    const uint32_t key = uint32_t(unit.serial);
    auto it = order->subjects.find(key);
    if (it == order->subjects.end() || !it->second) {
        auto subject = std::make_shared<act::subject_t>();
        act::snapshot_unit(*subject, unit);
        // A unit's part shows as the action does.
        subject->visibility[0] = order->visibility[0];
        subject->visibility[1] = order->visibility[1];
        // insert_or_assign also fills a key that is present with a null subject, which a plain
        // insert would leave null.
        it = order->subjects.insert_or_assign(key, std::move(subject)).first;
    }
    return *it->second;
}

} // namespace tovel::battle::logic
