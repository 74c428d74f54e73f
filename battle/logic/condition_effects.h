// The condition effects: whether a condition reaches a target (can it receive it at all, does it
// land past immunity, the class's chance and the resistance roll) and then handing it to
// give_condition. condition_t (kind 4) gives its record's condition and lets a reflecting target
// send conditions back; inflict_t (kind 28) gives the user's kind-2 passive conditions on hit and
// its kind-62 ones to itself before the targets; greed_t (47) gives one of three at random;
// balloon_t (6) refreshes condition icons; copy_conditions_t (61) copies the user's copyable
// conditions; refresh_t (5) removes conditions from targets or from whole sides. The pipeline
// adds bad_condition_t (reactions to marked conditions) and hug_condition_t (the user's reaction
// to a hug it started). Objects live for one action; condition_t's miss memo keeps each target's
// answer for that action. Game thread only.
#pragma once

#include <functional>
#include <vector>

#include "battle/logic/effect.h"

namespace tovel::battle::act {
struct unit_t;
}

namespace tovel::battle::logic {

class base_add_condition_t : public action_t {
public:
    using action_t::action_t;
    // > 0 lands without the resistance roll, 0 goes on to it, < 0 fails.
    virtual int32_t chance_test(unit_snapshot_t& target, const info::conditioninf_t& condition);
    bool can_receive(unit_snapshot_t& target, const info::conditioninf_t* condition);
    bool lands(unit_snapshot_t& target, const info::conditioninf_t& condition, bool direct);
};

class condition_t : public base_add_condition_t, public has_is_hit_t {
public:
    condition_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
                const info::skillinf_t* effect, const info::skillinf_t* lead_effect);
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
    int32_t chance_test(unit_snapshot_t& target, const info::conditioninf_t& condition) override;
    bool is_hit(unit_snapshot_t& target) override;
    bool is_hit_memo(unit_snapshot_t& target, const info::conditioninf_t* condition);
    bool give_to(act::subject_t& subject, int32_t& result, unit_snapshot_t& target, bool hit,
                 const std::function<void()>& on_reflected);
};

class inflict_t : public base_add_condition_t, public has_global_before_compute_t {
public:
    using base_add_condition_t::base_add_condition_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
    int32_t chance_test(unit_snapshot_t& target, const info::conditioninf_t& condition) override;
    bool compute(snapshot_list_t& targets) override;
    bool affects_outcome() const override { return false; }

    // The passive entry being given (its condition, bonus and per-side rates).
    const info::passiveinf_t* current = nullptr;
};

class greed_t : public base_add_condition_t {
public:
    using base_add_condition_t::base_add_condition_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class bad_condition_t : public base_add_condition_t, public has_global_after_compute_t {
public:
    using base_add_condition_t::base_add_condition_t;
    bool compute(snapshot_list_t& targets, int32_t stage) override;
};

class hug_condition_t : public base_add_condition_t, public has_global_after_compute_t {
public:
    using base_add_condition_t::base_add_condition_t;
    bool compute(snapshot_list_t& targets, int32_t stage) override;
};

class balloon_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class copy_conditions_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class refresh_t : public action_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
    bool compute(snapshot_list_t& targets, int32_t stage) override;
};

// A condition effect's context when it gives records: the effect and what to call when a
// reflection is announced a second time (may be empty).
struct give_context_t {
    action_t& effect;
    std::function<void()> on_reflected;
};
bool give_records(const give_context_t& context, act::unit_t* receiver_record, unit_snapshot_t& receiver,
                  unit_snapshot_t& giver, const std::vector<const info::conditioninf_t*>& records,
                  act::subject_t* reflected_from);
void announce_condition_reflection(const give_context_t& context, act::subject_t& subject,
                                   unit_snapshot_t& reflecting);
void refresh_condition_icons(act::action_t& order, unit_snapshot_t& snapshot);
bool carries_condition(const unit::unit_t& unit, const info::skillinf_t& effect);
void refresh_remove(action_t& effect, unit_snapshot_t& snapshot, bool show_icons);
void react_to_marked_conditions(action_t& effect, unit_snapshot_t& snapshot);

// The deciders' tests of kinds 61 and 5: 0 acts, 2 does not.
int32_t ai_test_copy_conditions(unit::unit_t& actor, unit::unit_t& target);
int32_t ai_test_refresh(unit::unit_t& actor, unit::unit_t& target, const info::skillinf_t& effect);

} // namespace tovel::battle::logic
