// The item transformation effect (kind 78): sweets_t turns the bag entry the action names into an
// item drawn from the transformation pool (btUnit records with byte 74 bit 1), makes both kinds
// known and writes one log line. It acts once, before the targets. The entry keeps its flags,
// count and payload; it always ends appraised. One draw of the dungeon run's transformation stream
// per transformation. Objects live for one action. Game thread only.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class sweets_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

} // namespace tovel::battle::logic
