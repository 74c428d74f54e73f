// Small effect classes without rules of their own: nothing_t (kind 91) succeeds on every target
// and changes nothing.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class nothing_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

} // namespace tovel::battle::logic
