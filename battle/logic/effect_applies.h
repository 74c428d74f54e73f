// Whether an effect record would matter on a candidate target, as the deciders ask it: the
// dispatch routes the record by its kind to the applicability test of the effect class the kind
// builds, through the memo and the side-mask gate of effect_memo.h, and reads the code: 0 marks
// the candidate (the effect takes hold), 1 vetoes it (the acting unit's facing goes into the
// veto set), 2 applies without changing anything, 3 is no target. Records without byte 85 bit 4,
// with byte 86 bit 5, and kinds without a test answer false.
//
// pick_best_candidate_unit chooses one unit from a list by the deciders' verdict, the direction
// from an origin and the distance from a reference area.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/effect_memo.h"

namespace tovel::battle::logic {

// The test a kind is judged by; empty for kinds without one (they answer false).
effect_test_fn effect_class_applies(int32_t kind);
// The record is one the deciders consider (byte 85 bit 4 set, byte 86 bit 5 clear).
bool effect_considered(const info::skillinf_t& record);

bool effect_applies_to_target(unit::unit_t& user, effect_candidate_t& target, const info::skillinf_t& record,
                              effect_memo_t& memo, std::set<int32_t>* vetoes);

struct candidate_criteria_t {
    std::function<bool(const std::shared_ptr<unit::unit_t>&)> verdict;
    float origin_x = 0.0f;
    float origin_y = 0.0f;
    int32_t direction = -1;
    stratum::grid_rect_t reference{};
};

// The best unit of [first, last): verdict true first, then a unit in the wanted direction from
// the origin, then the nearest to the reference area; ties keep the earlier unit. last when the
// range is empty.
using unit_ref_iterator = std::vector<std::shared_ptr<unit::unit_t>>::const_iterator;
unit_ref_iterator pick_best_candidate_unit(unit_ref_iterator first, unit_ref_iterator last,
                                           const candidate_criteria_t& criteria);

} // namespace tovel::battle::logic
