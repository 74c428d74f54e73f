// Where a computer-controlled unit would use one skill: the skill's target areas in every
// direction of the search, the units in them thinned by the skill's flags, one candidate per
// useful direction, the candidates whose units the deciders judge the effects to matter on, the
// most wanted kind of target (commanders, enemies, the player, companions, the linked partner,
// anyone), and for the chosen direction one main target. Nothing here changes the battle apart
// from the controller's rng[1] (random main targets) and the applicability memos the caller
// keeps for one skill action. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/logic/effect_memo.h"
#include "battle/logic/random.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

class warpable_t;

struct skill_candidate_t {
    int32_t direction = 0;
    int32_t marks = 0;
    std::vector<std::shared_ptr<unit::unit_t>> units;
};

struct skill_evaluation_input_t {
    unit::unit_t* unit = nullptr;
    const info::skillinf_t* skill = nullptr;
    unit::unit_t* focus_unit = nullptr;
    const warpable_t* link = nullptr;
    bool confused = false;
    bool fixed_mode = false;
    bool direction_given = false;
    int32_t direction = -1;
    bool facing_first = false;
    std::vector<int32_t> directions;
    xorshift64_t* copy2 = nullptr;
    effect_memos_t* memos = nullptr;
};

struct skill_evaluation_t {
    int32_t direction = -1;
    std::map<int32_t, std::weak_ptr<unit::unit_t>> main_targets;
    std::shared_ptr<unit::unit_t> fixed_target;
    bool requires_ids = false; // the skill reaches only units holding listed passive ids
    bool excludes_ids = false; // the skill leaves out units holding listed passive ids
};

skill_evaluation_t evaluate_skill_targets(const skill_evaluation_input_t& input);

// The skill that follows a skill with byte 80 bit 1 (its kind-50 record names one or two), or
// null. With two, a 50 % draw from the controller's own rng[2] chooses.
const info::skillinf_t* next_follow_up_skill(unit::unit_t& unit, const info::skillinf_t& skill);

} // namespace tovel::battle::logic
