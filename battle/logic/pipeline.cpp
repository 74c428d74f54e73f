/*
 * Runs one action's effect objects over its targets in fixed phases and derives the outcome from
 * their answers. run_effect_protocol drives it: before-compute hooks, then for each target the hit
 * walk and the performs, then the after-compute hooks. The phases communicate through
 * order.outcome and each subject's hit_state, so their order matters. effect_records_of works
 * apart from this and supplies the record order.
 */
#include "battle/logic/pipeline.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

void run_before_compute_hooks(act::action_t& order, effect_list_t& effects, snapshot_list_t& targets)
{
    order.outcome = 0;
    for (effect_ptr& effect : effects) {
        auto* hook = dynamic_cast<has_global_before_compute_t*>(effect.get());
        if (!hook)
            continue;
        if (hook->affects_outcome()) {
            if (order.outcome == 0)
                order.outcome = 1;
            // A hook that answers false never lowers the outcome: true followed by false leaves 2.
            if (hook->compute(targets))
                order.outcome = 2;
        } else {
            hook->compute(targets);
        }
    }
}

// The caller must have zeroed hit_state and checked target.unit; when no record accepts the unit,
// the state stays as it was. Example: a first effect without a test sets 2, a second that misses
// resets it to 0, and a third that hits sets 2 and ends the walk.
void walk_hits(act::unit_t& subject, unit_snapshot_t& target, effect_list_t& effects)
{
    bool first = true;
    bool reset = false;
    for (effect_ptr& effect : effects) {
        if (!record_accepts_unit(*effect->effect, *target.unit))
            continue;
        if (first) {
            subject.hit_state = 2;
            first = false;
        }
        if (!effect->effect->tests_hit())
            continue;
        if (!reset) {
            subject.hit_state = 0;
            reset = true;
        }
        auto* hit = dynamic_cast<has_is_hit_t*>(effect.get());
        if (!hit || hit->is_hit(target)) {
            subject.hit_state = 2;
            return;
        }
    }
}

std::vector<const info::skillinf_t*> effect_records_of(const info::skillinf_t& record)
{
    std::vector<const info::skillinf_t*> rows;
    const auto [first, last] = tables::btSkill.equal_range(record.id | 0x800000);
    for (const info::skillinf_t* r = first; r != last; ++r)
        rows.push_back(r);
    // Stable sorting keeps table order among equal order words, and the stable partition keeps the
    // sorted order inside both groups. Rows A (order 2), B (order 1, runs before) and C (order 3)
    // give B, the record, A, C. Without rows only the record is returned.
    std::stable_sort(rows.begin(), rows.end(), [](const info::skillinf_t* a, const info::skillinf_t* b) {
        return a->file_order < b->file_order;
    });
    auto late = std::stable_partition(rows.begin(), rows.end(),
                                      [](const info::skillinf_t* r) { return r->runs_before_main(); });
    rows.insert(late, &record);
    return rows;
}

int32_t run_effect_protocol(act::action_t& order, effect_list_t& effects, snapshot_list_t& targets,
                            const protocol_options_t& options)
{
    run_before_compute_hooks(order, effects, targets);
    int32_t stage = 1;
    // The hooks may append snapshots; only the targets given at the start are walked.
    const size_t count = targets.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied, not referenced: perform receives the list and may append to it, which can move
        // the vector's elements.
        const snapshot_ptr target = targets[i];
        if (!target || !target->unit)
            continue;
        if (options.before_target)
            options.before_target(*target);
        act::subject_t* subject = &order_subject(order, *target->unit);
        subject->hit_state = 0;
        if (options.exempt && options.exempt(*subject, *target)) {
            subject->hit_state = 1;
        } else {
            // Set even when skip_walk then suppresses the walk; only exempt targets leave the
            // stage alone.
            stage = 2;
            if (options.skip_walk && options.skip_walk(*target))
                subject->hit_state = 0;
            else
                walk_hits(*subject, *target, effects);
            // Lifts only an outcome of 0, so a 1 left by a counting hook survives an ordinary hit.
            if (order.outcome == 0 && subject->hit_state >= 2)
                order.outcome = 2;
        }
        if (options.after_walk)
            options.after_walk(*subject, *target);
        for (effect_ptr& effect : effects) {
            if (!record_accepts_unit(*effect->effect, *target->unit))
                continue;
            const bool acted = effect->perform(*subject, *target, targets);
            if (options.after_perform)
                options.after_perform(*subject, *target, *effect, acted);
        }
        // Read after the performs because they receive the subject and can raise its result; 3
        // replaces any earlier outcome.
        if (subject->hit_state >= 3)
            order.outcome = 3;
        if (options.after_target)
            options.after_target(*subject, *target);
    }
    if (options.before_after_compute)
        options.before_after_compute(targets);
    for (effect_ptr& effect : effects)
        if (auto* hook = dynamic_cast<has_global_after_compute_t*>(effect.get())) {
            hook->compute(targets, stage);
            if (options.after_hook)
                options.after_hook(targets);
        }
    return stage;
}

} // namespace tovel::battle::logic
