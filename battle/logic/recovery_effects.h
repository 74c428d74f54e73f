// The gauge effects: repair_t (kind 3) restores a quantity of the target (HP, or the party's MP,
// satiety or DP) by an amount computed from another quantity; down_mtg_t (26) lowers satiety;
// add_tp_t (58) gives the party satiety after a party member's action that damaged something;
// append_vital_t (80) changes the player's maximum-HP bonus and the satiety-maximum bonus of the
// dungeon run. With them the recovery-modifier test (targets whose passives turn recovery into
// something else) and the deciders' test whether a recovery is worth using. Objects live for one
// action. Game thread only.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class repair_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class down_mtg_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class add_tp_t : public action_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets, int32_t stage) override;
};

class append_vital_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

// Whether the target's kind-45 passives (mask by the pair's relation) turn the effect aside.
bool has_recovery_modifier(const info::skillinf_t& effect, const unit::unit_t& user, const unit::unit_t& target);
// The deciders' test of kind 3 (draws from the acting unit's decision generator).
bool repair_wanted(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect);
// 0 when repair_wanted holds, else 2.
int32_t ai_test_repair(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect);

} // namespace tovel::battle::logic
