// The placement shared by initial enemies and reserves: an enemy of a drawn race next to a
// position (facing it), else on a cell of a placement list made on first need (margin 6 in the
// rooms for an unset position, every cell without margin for a given one); the cell taken leaves
// the list. The mutant gate is asked once a cell is found. Without no_actor the enemy gets its
// actor at once; reserves are shown by the add-actor orders of whoever called them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/system/system.h"

namespace tovel::battle {

struct enemy_filter_t {
    bool made = false;
    std::vector<int32_t> cells;
};

system_t::unit_ptr place_drawn_enemy(system_t& battle, const info::unitinf_t& record, stratum::grid_point_t position,
                                     int32_t direction, enemy_filter_t& filter, double balance_chance,
                                     const std::function<bool()>& mutant_gate, bool no_actor);

} // namespace tovel::battle
