// The effect object base: every effect of a skill or item is carried out by one object of a class
// derived from action_t, built by the factory (effect_factory.h) for one effect record and driven
// by the calling protocol (effect_protocol.h). Three optional hook bases add the global compute
// steps before and after the targets and the per-target hit test; the protocol finds them by a
// run-time type cast.
//
// An effect object lives for one action: the order, the user snapshot, the action context, the
// effect records and the shared record belong to the pipeline and outlive it. Subjects of the
// order are held by shared reference, so a subject found or added here stays valid while later
// subjects are added. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "battle/logic/action_context.h"
#include "battle/logic/rules_forward.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

// The effect kind (byte 28) and the target filter (byte 72).
inline int32_t effect_kind(const info::skillinf_t& record)
{
    return record.effect_kind;
}
// Whether the record's target filter accepts the unit's side bytes.
bool record_accepts_unit(const info::skillinf_t& record, const unit::unit_t& unit);

// What the pipeline hands every effect object of one action.
struct effect_shared_t {
    // Item ids to appraise when the action ends.
    std::set<int32_t> appraise_ids;
};

class has_global_before_compute_t {
public:
    virtual ~has_global_before_compute_t() = default;
    // Runs once before the targets; true when the hook took hold.
    virtual bool compute(snapshot_list_t& targets) = 0;
    // Whether the hook counts toward the action's outcome.
    virtual bool affects_outcome() const { return true; }
};

class has_global_after_compute_t {
public:
    virtual ~has_global_after_compute_t() = default;
    // Runs once after the targets; stage 2 when a target reached the hit walk, else 1.
    virtual bool compute(snapshot_list_t& targets, int32_t stage) = 0;
};

class has_is_hit_t {
public:
    virtual ~has_is_hit_t() = default;
    virtual bool is_hit(unit_snapshot_t& target) = 0;
    // Per target unit serial: the memoised miss flag of classes with their own hit rules.
    std::map<int32_t, int32_t> miss_memo;
};

class action_t {
public:
    action_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
             const info::skillinf_t* effect, const info::skillinf_t* lead_effect);
    virtual ~action_t();
    action_t(const action_t&) = delete;
    action_t& operator=(const action_t&) = delete;

    // Applies the effect to one target; the base does nothing.
    virtual bool apply(act::subject_t& subject, unit_snapshot_t& target);
    // The pipeline's per-target call; the base applies.
    virtual bool perform(act::subject_t& subject, unit_snapshot_t& target, snapshot_list_t& targets);

    // 0 the target does not turn the effect back, 1 it always does, 2 it does by chance this
    // time; drawn at most once per target unit.
    int32_t reflect_test(unit_snapshot_t& target);
    // The order's subject of the unit, added at the end when there is none.
    act::subject_t& find_or_add_subject(unit::unit_t& unit);

    system_t* system = nullptr;
    act::action_t* order;
    unit_snapshot_t* user;
    action_context_t* data;
    const info::skillinf_t* effect;
    const info::skillinf_t* lead_effect;
    effect_shared_t* shared;
    int32_t serial;
    std::map<int32_t, int32_t> reflect_memo;
};

using effect_ptr = std::unique_ptr<action_t>;

// The order's subject of the unit (matched by serial), added when there is none.
act::subject_t& order_subject(act::action_t& order, unit::unit_t& unit);

// The serial of the next effect object: after -1 comes 1, never 0.
int32_t next_effect_serial();
// The last serial handed out (tests set it to reach the wrap).
int32_t& effect_serial_counter();

// Keeps a weak reference to a unit whose state an action changed; the turn flow releases the
// list after the action.
void push_pending_weak(const std::shared_ptr<unit::unit_t>& unit);

} // namespace tovel::battle::logic
