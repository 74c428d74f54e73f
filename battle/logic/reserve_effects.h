// The reserve effects (kinds 87, 88 and 89): each files a reserve record in the battle record
// (something happens after a number of turn steps) or cancels the matching ones, in its compute
// step before any target. Kind 87 files a bare reserve, kind 88 one that names a floor-object id,
// kind 89 one that sets the acting unit aside until the reserve fires or is cancelled.
//
// Filed records: owner = the acting unit's serial, id = the record's reserve id (or the skill id
// without bit 23), count = turns x 2 + 1. Objects live for one action. Game thread only.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

template <int K>
class reserve_t : public action_t, public has_global_before_compute_t {
public:
    static_assert(K >= 1 && K <= 3);
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

extern template class reserve_t<1>;
extern template class reserve_t<2>;
extern template class reserve_t<3>;

} // namespace tovel::battle::logic
