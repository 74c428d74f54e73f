// The upkeep of one player step: the player's turn ends (its conditions advance), the floor's
// time stop and loss count down, the DP drains, the party's satiety falls as the player walks,
// and the HP drifts in small fractions (regeneration while fed, drain while starving or while the
// battle drains) until whole points are applied with their presentation and, when the HP runs
// out, the defeat.
//
// Fractions of HP live in the unit controller's accumulator, in 1/N HP (N: btConfig 117), and
// carry from step to step. Game thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

class log_t;

// The HP outcome of one step of a unit.
struct step_hp_record_t {
    double hp_base = std::nan("");
    int32_t change = 0;
    std::vector<int32_t> extra_values; // shown as popups
    int32_t change_kind = -1;          // the defeat reason when the unit falls
    int32_t kind_data[2] = {0, 0};
    double time_terms[2] = {0.0, 0.0}; // their sum: when the popups start
};
step_hp_record_t new_step_hp_record();

// A unit's HP drift between steps is its general accumulator (1/N HP, N: btConfig 117), which
// goes with its save; the step takes its whole HP out with take_general_units.
// trunc(btConfig 109 x base x -1000 x factor) added to the accumulator; the amount added.
int32_t accumulate_hp_drain(unit::unit_t& unit, double hp_base, double factor);
// trunc(max(0, (btConfig 114 - level x btConfig 115) x btConfig 116) x base x bonus), bonus 1 plus
// the positive kind-92 passive values.
void accumulate_regeneration(unit::unit_t& unit, double hp_base);

// Applies the record's change with its presentation; a unit brought below 1 HP leaves the unit
// map and its fall is shown. True when it fell.
bool apply_step_hp_change(act::order_list_t& orders, unit::unit_t& unit, step_hp_record_t& record,
                          const std::shared_ptr<unit::unit_t>& viewer);

void count_down_time_stop(unit::player_unit_t& player, act::order_list_t& orders);
void count_down_loss(unit::player_unit_t& player, act::order_list_t& orders);
// A player carrying a kind-14 passive draws enemies onto the floor every so many turns (the
// passives' shortest interval), as many as their amounts allow under their caps less the floor's
// kind-4 objects; without one the run forgets its next spawn turn.
void run_periodic_spawner(unit::player_unit_t& player, act::order_list_t& orders,
                          const std::shared_ptr<unit::unit_t>& viewer);

void player_step_upkeep(unit::player_unit_t& player, act::order_list_t& orders,
                        const std::shared_ptr<unit::unit_t>& viewer);
// One player step of the battle: the controllers' per-step reset, the upkeep (skipped on the off
// beat of a unit with the alternate-turn phase), the step flags. The new orders.
act::order_list_t run_player_step(system_t& battle);

} // namespace tovel::battle::logic
