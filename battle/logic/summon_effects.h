// Companion summon effects, each carried out once per action before the targets:
// summon_t (kind 12) replaces the companions on the field by the companion the action names;
// s_summon_t (kind 75) dismisses the DP-consuming companions when any is up, else turns the
// companions on the field into one companion (given, or drawn from the skill's btParam list);
// r_summon_t (kind 71) calls back companions of the party's list that are not on the field.
//
// The draws of s_summon_t and r_summon_t come from a copy of the dungeon run's companion stream,
// which itself moves one step per use. s_summon_t makes sure the new companion can join before
// it sends anyone away. Objects live for one action. Game thread only.
#pragma once

#include "battle/logic/effect.h"
#include "battle/logic/random.h"
#include "data/level.h"

namespace tovel::battle::logic {

class summon_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

class s_summon_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

class r_summon_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// A copy of the companion stream for one use's draws; the stored stream moves one step.
xorshift32_t companion_draws();
// Registers the companion of the id in the party's list (found or added) and, for a DP-consuming
// kind, overwrites its level record: 1 then, -1 for another kind (or no btUnit record), 0 when
// the list has no room.
int32_t set_valet_level_record(int32_t id, const data::level_record_t& level);

// The level record a summoned companion starts from: the player's with the record's word at
// byte 40 set (and a player present), else the anchor's (a companion's, the player's, or a new
// record at the unit's level).
data::level_record_t summoned_valet_level(const action_t& effect, const unit::unit_t& anchor);
// Registers the companion in the party's list (found or added) and, for a DP-consuming kind,
// gives it the summoned level.
void register_summoned_valet(int32_t id, const action_t& effect, const unit::unit_t& anchor);

} // namespace tovel::battle::logic
