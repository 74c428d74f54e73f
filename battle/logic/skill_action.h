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
#include <deque>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/candidate_filters.h"
#include "battle/logic/rules_forward.h"
#include "data/info_records.h"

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

// Two orderings of the skill list. A skill set (effect kind 40) stands for up to four skills: the
// first set in the list leaves it and its members join, enabled, at the set's levels, each at the
// set's rate times its own factor (the set's rate when the factor is not a number); their entries
// are kept in added, which must outlive the list.
void expand_skill_set(skill_entry_list_t& list, std::deque<info::master_entry_t>& added);
// For a unit whose record asks for it (byte 74 bit 4): walking from the front, each skill of skill
// byte 80 bit 6 swaps places with the latest freely aimed skill (skill byte 84 bit 7) before it,
// which then stands where the swapped skill stood.
void swap_undirected_behind_free(skill_entry_list_t& list);
// A companion whose focus is the player holds back its attacks (skills with a row of effect
// kind 2) while the player's action in progress has struck units.
void hold_back_attacks(const unit::unit_t& unit, const unit::unit_t& focus, skill_entry_list_t& list);

} // namespace tovel::battle::logic
