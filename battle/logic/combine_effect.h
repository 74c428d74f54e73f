// The combine effect (kind 22): a hit enemy joins a partner of a given type. Merging takes both
// off the field and puts a unit of a third type in the target's place with their HP summed and
// their carried passives; gathering moves the partner two cells from the target instead. The
// deciders ask when to try it; a waiting enemy grows more willing turn by turn.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

// The first live unit of the partner type on the other side; only a computer-controlled unit
// counts. The target itself is never its own partner.
std::vector<std::shared_ptr<unit::unit_t>> combine_partners(const unit::unit_t& target,
                                                            const info::skillinf_t& record);

// The chance curve: the value mapped linearly from the input bounds to the chance bounds.
double combine_chance(const info::skillinf_t& record, double value);

// The deciders' test of kind 22: applies_marked (0) when the effect should be tried, else
// applies (2).
int32_t combine_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record, int32_t option);

class combine_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

} // namespace tovel::battle::logic
