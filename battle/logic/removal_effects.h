// Effects that take things out of play: the retreat (kind 17) asks the battle to end once the
// presentation has played the action; cremation (18) burns stacks of fuel items from the player's
// bag or from what enemies carry; removal (19) clears floor objects by kind and takes target units
// out of play without a defeat.
//
// Cremation draws from a copy of the run's cremation stream, which itself moves on one step per
// action, so one action's draws never repeat in the next one.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <map>

#include "battle/logic/effect.h"
#include "battle/logic/random.h"

namespace tovel::battle::logic {

// The item type of the items that burn.
constexpr int32_t burnable_item_type = 0x21000062;

// How many stacks burn from one victim (0 to 3), drawn from the state.
int32_t cremation_burn_count(xorshift32_t& draws, const info::skillinf_t& effect);
// Item id -> stacks burnt, reported in id order.
using burnt_list_t = std::map<int32_t, int32_t>;
// The victim's lines and burn orders; self_mode picks the moment they show.
void cremation_report(act::action_t& order, const burnt_list_t& burnt, const unit::unit_t& victim, bool self_mode);

// Kind 17.
class retreat_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// Kind 18.
class cremation_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// Kind 19.
class remove_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

} // namespace tovel::battle::logic
