// Giving conditions to units on behalf of the battle rules, in four layers: add_condition_to_unit
// decides the duration and registers the condition with its side effects (cancelled conditions,
// the hug link); present_added_condition shows the result inside the running action (log line,
// trigger codes, the random facing of condition 0x24000006, the condition-change sub-orders);
// give_condition is the in-action entry point of the condition effects; ai_test_condition tells
// the deciders whether a condition effect would do anything. Durations saturate at 0x7fffffff
// (no limit) and are drawn in 64 bits. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/logic/action_context.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle::act {
struct action_t;
struct unit_t;
} // namespace tovel::battle::act

namespace tovel::battle::logic {

class action_t;

constexpr int32_t duration_unset = INT32_MIN;   // draw it from the condition record
constexpr int32_t duration_no_limit = 0x7fffffff;

struct condition_add_result {
    int32_t hug_direction = -1;
    std::vector<int32_t> before; // sorted ids before the add; empty when nothing was added
    bool added = false;
};

// The side of a unit for a condition's durations and rates, with the record's override (side 1
// counts as 2 on floors of kind 3 when byte 51 bit 1 asks for it).
int32_t condition_side(const unit::unit_t& unit, const info::conditioninf_t& condition);
// The duration a record gives without a draw: {minimum, maximum} of table t for the side, each
// 0x7fff or more read as no limit.
std::pair<int32_t, int32_t> condition_duration_range(const info::conditioninf_t& condition, int32_t table,
                                                     int32_t side);
// The duration after the bonus, the kind adjustment and the doubling (before the held-companion
// step), saturating at no limit.
int32_t adjust_condition_duration(int32_t duration, int32_t bonus, const unit::unit_t& source,
                                  const unit::unit_t& target, const info::conditioninf_t& condition);

condition_add_result add_condition_to_unit(unit::unit_t& source, unit::unit_t& target,
                                           const info::conditioninf_t& condition, int32_t table, int32_t duration,
                                           int32_t bonus);

struct condition_text_result {
    tovel::shared_wstring text;
    int32_t code = 0;
    bool flag = false;
};
condition_text_result condition_text(const unit::unit_t& target, const info::conditioninf_t& condition,
                                     bool always_trigger, bool present_now, bool was_before);

// The actor (may be null) decides the trigger code of conditions given across sides.
void present_added_condition(act::action_t& order, const unit::unit_t* actor, act::unit_t* subject,
                             unit_snapshot_t& target, const info::conditioninf_t& condition,
                             const std::vector<int32_t>& before, bool always_trigger);

struct give_result {
    bool handled = true;
    bool added = false;
};
give_result give_condition(action_t& effect, act::unit_t* subject, unit_snapshot_t& target,
                           const info::conditioninf_t& condition, int32_t table, int32_t duration, int32_t bonus,
                           bool always_trigger, const tovel::shared_wstring& first_text,
                           const tovel::shared_wstring& second_text);
bool give_condition_simple(action_t& effect, act::unit_t* subject, unit_snapshot_t& target,
                           const info::conditioninf_t& condition, int32_t duration, int32_t bonus,
                           bool always_trigger);

// Whether equipment wear (0x24000014) would lower a weapon the player unit wears.
bool equipment_can_wear(const unit::unit_t& unit);

bool condition_possible(unit::unit_t& actor, unit::unit_t& target, const info::skillinf_t& effect);
// 0 when the condition effect would act on the target, 2 otherwise.
int32_t ai_test_condition(unit::unit_t& actor, unit::unit_t& target, const info::skillinf_t& effect);

} // namespace tovel::battle::logic
