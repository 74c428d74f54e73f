// The steps of computer-controlled units. step_unit turns a chosen direction into the unit's new
// position and one move order: before it moves, a confused unit may stay or stagger another way,
// and a unit that sidesteps may turn aside by one direction. Around it sit the searches that make
// and try candidate steps: the eight steps in random order, a walker that takes the first
// passable one, and a flight that orders the steps by their distance from threat points.
//
// Draws: the confusion and sidestep rolls come from the dungeon run record's first two streams,
// the orderings from the unit controller's rng[0]. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/act/order.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/random.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

// A candidate step: its direction (-1 stays), the point it leads to and that point's cell index
// (-1 off the grid).
struct step_target_t {
    step_target_t(const stratum::grid_point_t& from, int32_t direction);
    int32_t direction;
    int32_t x;
    int32_t y;
    int32_t cell;
};

// The generator the step orderings draw from: a computer-controlled unit's rng[0], else the
// unit's own.
xorshift64_t& step_generator(unit::unit_t& unit);

// Whether the player's setting "BtlSkipEnable" is on; the program installs it at start-up.
// While it answers true, a player step never halts for a unit or object it meets.
void set_battle_skip_query(std::function<bool()> query);

// Whether the battle's main object holds the player's input (a hold on its input, or the right
// button held over the field); no main object holds nothing. The battle's main object installs
// it. While it answers true the player's steps are not confused, never halt for what they meet
// and are shown as quick steps (kind 2).
std::function<bool(const system_t&)>& held_input_query();
bool battle_input_held(const unit::unit_t& unit);

// Always true: the unit moved, or a confused unit chose to stay (no order then).
bool step_unit(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t avoid_marked, int32_t direction,
               bool forced);
std::vector<step_target_t> shuffled_step_targets(unit::unit_t& unit);
// 1 stepped, -1 reached a stay entry, 0 nothing passable.
int32_t try_steps(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t avoid_marked,
                  const std::vector<step_target_t>& list, int32_t occupancy);
bool try_steps_default(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t avoid_marked,
                       const std::vector<step_target_t>& list);
bool flee_from_points(act::order_list_t& orders, unit::unit_t& unit, int32_t mode,
                      const std::vector<stratum::grid_float_t>& threats);
// From the threat's centre and the centres of the player and the companions.
bool flee_from(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, const unit::unit_t& threat);

} // namespace tovel::battle::logic
