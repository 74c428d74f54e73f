// The follow-up effects: ensuite_t (kind 86) queues a skill that the player performs as soon as
// the battle may start an action (only when the player acted); handover_t (kind 84) hands the
// player a skill with a priority, the smallest going first, whoever acted. Both run once after the
// targets and only fill the battle's queues; the battle's input step empties them. A skill id not
// in btSkill queues nothing. Objects live for one action. Game thread only.
#pragma once

#include "battle/act/order.h"
#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class ensuite_t : public action_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets, int32_t stage) override;
};

class handover_t : public action_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets, int32_t stage) override;
};

// The battle's input step for the two queues: the follow-ups queued when it begins run as the
// player's actions, oldest first, then the hand-overs, smallest priority first; what these
// actions queue waits for the next step. Without a player nothing runs and the entries are
// dropped. Their orders go to the list in that order; the number of actions started.
int32_t run_queued_player_actions(system_t& battle, act::order_list_t& orders);

} // namespace tovel::battle::logic
