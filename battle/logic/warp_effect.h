// The warp effect (kind 7): moves its targets to another place of the floor: the floor's special
// trap, a trap of unit kind 4, or a free cell far from where the target stands. A party member
// among the targets takes the whole party along: the player and every live companion become
// targets in rank order (the player first), and each companion is set down next to a party
// member moved before it. With it the relocation step (it also ends the target's link) and the
// deciders' test whether a warp is worth using.
//
// Draws come from the dungeon run's warp stream. Units lifted off the grid while a destination is
// tested get their places back within the same call. Objects live for one action. Game thread
// only.
#pragma once

#include <vector>

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class warp_t : public action_t, public has_global_before_compute_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool compute(snapshot_list_t& targets) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;

private:
    // Serials of the party members this effect has handled, in order.
    std::vector<int32_t> party_handled_;
};

// Moves the target's unit to the cell and reports it to the order (link ended, subject rectangle,
// moved units, a hide marker for units of the other side, trigger type 13 on a call).
void warp_relocate(warp_t& warp, act::subject_t& subject, unit_snapshot_t& target, stratum::grid_point_t position);
// Takes the unit's link conditions off and shows the change; false for a null unit.
bool release_link_condition(act::action_t& order, unit::unit_t* unit);
// The deciders' test of kind 7, and its dispatch form (0 when it holds, else 2).
bool warp_wanted(unit::unit_t& user, unit::unit_t& target);
int32_t ai_test_warp(unit::unit_t& user, unit::unit_t& target);

} // namespace tovel::battle::logic
