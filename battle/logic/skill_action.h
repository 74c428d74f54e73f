// The skill action of a computer-controlled unit: the deciders of enemies and companions try to
// act with one of the unit's skills before they move or wait. The routine copies the unit's skill
// list, filters and orders it, walks it skill by skill with a usage roll, asks where each skill
// could be aimed (skill_targets.h) and, at the first skill with a direction worth using, turns the
// unit, carries the action out through the pipeline and runs the skill's follow-ups.
//
// There is no trial: every pipeline run here executes an action. The search draws on copies of
// the controller's rng[2] and rng[3], which advance one step only after a carried-out action;
// rng[1] picks random main targets. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

class warpable_t;

struct evaluation_options_t {
    int32_t direction = -1;
    bool undirected_only = false;
    bool clear_target_memory = true;
    bool track_target = true;
};

// The pipeline's result for the main action (non-zero: the unit acted), or 0. pending_reset,
// when given, is cleared before the pipeline runs.
int32_t try_skill_action(act::order_list_t& orders, std::shared_ptr<act::action_t>& action_order,
                         unit::npc_unit_t& unit, unit::unit_t& focus_unit, int32_t mode, warpable_t& link, bool fixed,
                         std::shared_ptr<void>* pending_reset, int32_t min_skills, evaluation_options_t options);

} // namespace tovel::battle::logic
