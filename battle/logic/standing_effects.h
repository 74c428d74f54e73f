// The effects that change a unit's standing rather than its HP. oust_t (kind 23) takes the
// target's transferable conditions over into the acting unit's own list; level_t (8) raises or
// lowers the target's level by the record's amount for the target's side; curse_t (9) curses or
// lifts equipment of the party's bag (the target's, or one picked at random); decurse_t (79)
// lifts the acting unit's own curses before the targets; reset_hunger_t (83) clears the battle's
// satiety step counter.
//
// change_level is the one level change of the rules: the level effect and an enemy's growth both
// go through it, so HP follows a higher maximum the same way.
//
// Effects that touch the bag take it for writing, so its saved form is made anew. The curse
// picks draw from the dungeon run record's item-pick stream. Objects live for one action; the
// miss memos keep each target's answer for that action. Game thread only.
#pragma once

#include <cstdint>

#include "battle/logic/effect.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle::logic {

class oust_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class level_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class curse_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;

private:
    bool curse_target(act::subject_t& subject, unit_snapshot_t& target, bool curse);
    bool curse_one(act::subject_t& subject, unit_snapshot_t& target);
    bool lift_one(act::subject_t& subject, unit_snapshot_t& target);
};

class decurse_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

class reset_hunger_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// The level change of a unit: its level moves by delta (never below 1) as far as the unit lets
// it; a higher maximum HP raises the HP by the whole-number gain. done is false and nothing is
// said when the level stayed.
struct level_change_result_t {
    tovel::shared_wstring text; // "<unit> grew" / "<unit> shrank" line
    int32_t change = 0;         // the unit's own report of the change (0 none)
    bool done = false;
};
level_change_result_t change_level(int32_t delta, unit::unit_t& unit);

// The level effect's amount for a unit of the target's side (0: the effect does not act).
int32_t level_delta_for(const info::skillinf_t& effect, const unit::unit_t& target);

// Whether the user could take anything over from the target: the target is not protected and
// carries a transferable condition (one a companion may take, when the user is a companion).
bool oust_possible(const unit::unit_t& user, const unit::unit_t& target);
// The deciders' tests of kinds 23 and 9: 0 the effect acts, 2 it does not.
int32_t ai_test_oust(unit::unit_t& user, unit::unit_t& target);
int32_t ai_test_curse(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect);

} // namespace tovel::battle::logic
