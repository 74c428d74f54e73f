// Trap-laying effects of computer-controlled units: add_trap_t (kind 59) lays traps in up to four
// square rings around the acting unit, each ring with a count and a chance per cell, the kind of
// each trap drawn from the tuning's table of laid traps (`tuning::laid_trap_id` and its weight);
// add_trap_ex_t (kind 66) covers a share of the free room cells ("area-ratio", 0.25 without it)
// with kinds drawn from the skill's btParam "deliverable" list, whose element moves on with each
// use (the last element once the index is past the end; a negative index counts as past it);
// add_trap_fr_t (kind 63) lays one kind over the room cells, a share as the record says and a
// share revealed; add_trap_eff_t (kind 90) lays one kind on every cell of the chosen area,
// revealed inside the acting unit's room.
//
// Draws come from copies: the acting unit's controller generator (not advanced) and the battle's
// trap generator (advanced one step per use). A unit without a computer controller lays nothing.
// Objects live for one action. Game thread only.
#pragma once

#include <vector>

#include "battle/logic/effect.h"
#include "battle/logic/random.h"

namespace tovel::battle::logic {

class add_trap_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

class add_trap_ex_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

class add_trap_fr_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

class add_trap_eff_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

// The walkable cells of the floor's rooms (cell indices, rooms in order, rows first), without the
// player's cell and cells holding a floor object when free_only is set, shuffled with the
// generator; total counts every walkable room cell.
struct room_cells_t {
    std::vector<int> cells;
    int32_t total = 0;
};
room_cells_t room_cells(system_t& battle, xorshift64_t& engine, bool free_only);

} // namespace tovel::battle::logic
