// Reinforcement calls: new non-player units brought onto the floor while an action runs.
// call_t (kind 13) makes reserves around the target; e_summon_t (kind 41) places drawn units
// around the player's party; y_summon_t (kind 73) places floor units around the user, once per
// floor unless the party recalled companions since; z_summon_t (kind 77) places one kind next to
// the commanders, away from the party. push_add_actor_orders announces new units to the
// presentation (the scatter effects use it too).
//
// The draws come from copies: the user controller's draw generator (stepped once per use) and
// the dungeon run's reinforcement stream (stepped once per use). e_summon_t, y_summon_t and
// z_summon_t need a computer-controlled user; any other user gets nothing and false. Objects
// live for one action. Game thread only.
#pragma once

#include <memory>
#include <vector>

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class base_call_t {
public:
    virtual ~base_call_t() = default;
};

class call_t : public base_call_t, public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class e_summon_t : public base_call_t, public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class y_summon_t : public base_call_t, public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class z_summon_t : public base_call_t, public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

// The actor sub-orders of new units (hidden when the player does not see them), their data ids
// in the order's list and their weak references in the pending list; quiet leaves the turn
// marks of their controllers alone (the arrival mark is always set). False for an empty list.
bool push_add_actor_orders(action_t& effect, const std::vector<std::shared_ptr<unit::unit_t>>& units, bool quiet,
                           int32_t mode, bool flag, const std::shared_ptr<int32_t>& token);

// The deciders' tests: 0 the effect is worth using, 2 it is not.
int32_t ai_test_e_summon(unit::unit_t& user, unit::unit_t* target, const info::skillinf_t& record);
int32_t ai_test_y_summon(unit::unit_t& user, unit::unit_t* target, const info::skillinf_t& record);
int32_t ai_test_z_summon(unit::unit_t& user, unit::unit_t* target, const info::skillinf_t& record);

} // namespace tovel::battle::logic
