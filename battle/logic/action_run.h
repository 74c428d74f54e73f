// run_action: one run of one unit's action, from its records to its presentation order. In four
// stages:
//   1. the action's order, the announce line, a confused user's random facing, the target areas
//      and the chosen area, the list of effect records;
//   2. the effect objects (one per effect record, then the synthetic ones) and their
//      before-compute hooks;
//   3. per target: exemptions, the hit walk, notes, perform, reactions, replacements of the hit
//      unit and its death; then the after-compute hooks, each followed by a new death test, the
//      user's own death and the fall of the last commander;
//   4. revealed cells, appraisal, the flight of a thrown item, costs and the used item, the
//      planned move, the order appended to the caller's list and the hand-over.
// The entry points (action_entry.h) and the deciders call it; there is no trial mode.
//
// Game thread only. Target entries of the order are held by shared reference, so an entry
// stays valid while replacements and defeats add entries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/pipeline.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

class warping_t;

// The optional tail of a run's parameters.
struct run_options_t {
    // 1: the action counts as committed even without targets.
    int32_t commit_empty = 0;
    int32_t user_mark = 0;
    // Receives the weapon-flick outcome when the order asks for the test.
    int32_t* flick_out = nullptr;
    // Receives the serials of the consumed items.
    std::set<int32_t>* consumed_out = nullptr;
    // The only target (the user's own area).
    std::shared_ptr<unit::unit_t> fixed_target;
    std::shared_ptr<warping_t> warping;
    int32_t require_mode = 0;
    int32_t exclude_mode = 0;
    std::function<void(std::vector<act::subject_t*>&)> on_entries;
    // Receives the planned move the action recorded.
    auto_walk_t* walk_out = nullptr;
};

// The effect objects of an action, in the order the protocol asks them: one for each of the
// records that has a class, then the pipeline's own objects for inflicted conditions, marked
// conditions, hugs and captures. A user with kind-160 passives lifts its conditions first; an
// attack that strikes the party first moves the party's targets to the front.
effect_list_t make_action_effects(act::action_t& order, unit::unit_t& user, unit_snapshot_t& user_snapshot,
                                  effect_shared_t& shared, action_context_t& context,
                                  const std::vector<const info::skillinf_t*>& records,
                                  const info::skillinf_t* throw_record, snapshot_list_t& targets);

// 0 nothing done, 1 done, 2 done with a second strike. action_order receives the order even
// when nothing was appended to orders.
int32_t run_action(act::order_list_t& orders, std::shared_ptr<act::action_t>& action_order, unit::unit_t& user,
                   bool confused, action_context_t& context, const action_modifiers_t* modifiers, uint8_t flags,
                   const run_options_t& options = {});

// The nesting depth of run_action through hand-overs and follow-ups; deeper runs are refused.
constexpr int32_t max_action_depth = 8;

} // namespace tovel::battle::logic
