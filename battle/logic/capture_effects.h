// The capture effects: capture_t (kind 11) recruits a living enemy (or takes a companion back) with
// a chance that grows with the attempts on its kind and with its wounds; auto_capture_t, made by
// the pipeline for the party's actions, recruits an enemy the action has just defeated by its
// capture record's own chance. Both leave the capture outcome in the target's subject; the
// pipeline takes the captured unit off the floor and makes the companion.
//
// Attempts count in the persistent capture-attempt map until a capture of the unit id forgets
// them; every capture that changes the companion list raises the rules' companion change
// counter. Draws come from the dungeon run's capture stream. Objects live for one action. Game
// thread only.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class capture_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class auto_capture_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
    // Set by the pipeline: capture a unit killed outright without a roll.
    uint8_t flag = 0;
};

struct capture_target_t {
    int32_t unit_id = 0;
    const info::captureinf_t* record = nullptr;
    const info::unitinf_t* unit_record = nullptr;
};
capture_target_t capture_target_info(const unit_snapshot_t& target);
// 0 hit; 1 / -2 the roll failed at low / other HP; -1 cannot be captured; -4 the floor is not set
// up. Memoised per target unit; an enemy's attempt is counted before the roll.
int32_t capture_miss_code(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target, const capture_target_t& info);
// The chance of a capture record at an attempt count and HP, for the unit the capture makes (a
// unit already in the party is taken at the record's top chance).
double capture_chance(const info::captureinf_t& record, const info::unitinf_t& joins, int32_t count, double hp,
                      double max_hp);
// Releases the unit's link conditions without a log line; false for no unit.
bool release_link_condition_quiet(act::action_t& order, unit::unit_t* unit);

} // namespace tovel::battle::logic
