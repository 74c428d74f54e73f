// The action pipeline's calling protocol of effect objects: the order in which one action's
// effect objects are asked to compute, test and perform, what they are handed and how the
// action's outcome and every target's result level follow from their answers.
//
//   1. Before the targets: each object with a before-compute hook, in list order. A hook that
//      counts raises the outcome from 0 to 1 and sets it to 2 when it took hold.
//   2. Per target, in list order: the target's subject is found or added (result 0). An exempt
//      target gets result 1 and skips the hit walk. Otherwise the objects whose record accepts
//      the target walk: the first sets result 2; the first whose record asks for a hit test
//      resets it to 0, and each such object then decides: without a hit part, or answering
//      is_hit true, it sets 2 and ends the walk; answering false passes on. A result of 2 or
//      more lifts an outcome of 0 to 2.
//   3. Still per target, every object whose record accepts the target is performed on, exempt
//      or not; each tests the result itself. A result of 3 or more sets the outcome to 3.
//   4. After the targets: each object with an after-compute hook, with the stage (2 when a
//      target reached the hit walk, else 1).
//
// Game thread only; the effect objects, the snapshots and the order belong to the caller.
#pragma once

#include <functional>
#include <vector>

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

using effect_list_t = std::vector<effect_ptr>;

// The caller's own steps inside the protocol; every hook may be empty.
struct protocol_options_t {
    // First for each target, before its subject is looked at.
    std::function<void(unit_snapshot_t&)> before_target;
    // True for a target that is passed over (result 1; its hit walk is skipped).
    std::function<bool(act::subject_t&, unit_snapshot_t&)> exempt;
    // True for a target that is not passed over but gets no hit walk (its result stays 0).
    std::function<bool(unit_snapshot_t&)> skip_walk;
    // After the hit walk (or the pass-over) of a target, before the objects perform on it.
    std::function<void(act::subject_t&, unit_snapshot_t&)> after_walk;
    // After one object performed on a target, with what the object answered.
    std::function<void(act::subject_t&, unit_snapshot_t&, action_t& effect, bool acted)> after_perform;
    // Called after a target was performed on (the pipeline's own steps).
    std::function<void(act::subject_t&, unit_snapshot_t&)> after_target;
    // After the targets, before the after-compute hooks; may append targets for the hooks.
    std::function<void(snapshot_list_t&)> before_after_compute;
    // After each object's after-compute hook ran.
    std::function<void(snapshot_list_t&)> after_hook;
};

// The effect records of an action in execution order: the sub-effect rows (id | 0x800000)
// ordered by their order word (byte 24), those with byte 85 bit 5 first, then the record
// itself, then the other rows.
std::vector<const info::skillinf_t*> effect_records_of(const info::skillinf_t& record);

// The before-compute hooks in list order: the outcome starts at 0; a counting hook raises it to
// 1, and to 2 when it took hold.
void run_before_compute_hooks(act::action_t& order, effect_list_t& effects, snapshot_list_t& targets);
// The hit walk of one target over the effects whose record accepts it (see above).
void walk_hits(act::unit_t& subject, unit_snapshot_t& target, effect_list_t& effects);

// Runs the protocol over the targets; returns the stage handed to the after-compute hooks. The
// targets may grow while the hooks run (units an effect reaches beyond the list).
int32_t run_effect_protocol(act::action_t& order, effect_list_t& effects, snapshot_list_t& targets,
                            const protocol_options_t& options = {});

} // namespace tovel::battle::logic
