// The companion relocation effect (kind 55): once per action it plans where every live companion
// goes (battle/logic/formation.h), moves each companion that is a target of the effect onto its
// planned cell and facing, and afterwards makes every companion forget its recent trail so that
// its controller plans afresh; the dungeon run then remembers that the companions were moved.
//
// The plan lives in the effect object for one action. Game thread only.
#pragma once

#include "battle/logic/effect.h"
#include "battle/logic/formation.h"

namespace tovel::battle::logic {

class repos_valet_t : public action_t, public has_global_before_compute_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    // Makes the plan; false without a player.
    bool compute(snapshot_list_t& targets) override;
    // Moves a planned companion; true for every target.
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
    bool compute(snapshot_list_t& targets, int32_t stage) override;

private:
    formation_plan_t plan_;
};

} // namespace tovel::battle::logic
